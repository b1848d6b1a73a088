#pragma once

#include <QImage>

#include "ASObject.h"

class ASVideoFrame;
struct SwsContext;

// Converts pictures between engine frames and Qt images for thumbnails and
// previews. Keeps its scaling context between calls. One thread at a time.
class ASVideoFrameToolQT : public ASObject {
public:
    ASVideoFrameToolQT();
    ~ASVideoFrameToolQT() override;
    ASVideoFrameToolQT(const ASVideoFrameToolQT&) = delete;
    ASVideoFrameToolQT& operator=(const ASVideoFrameToolQT&) = delete;

    // An RGBA8888 image of the picture at its display size (the sample
    // aspect ratio applied to the width). A null image when the frame has no
    // picture or its format cannot be converted.
    QImage convertFrameToBitmap(const ASVideoFrame* frame);
    // A new YUV 4:2:0 frame of the image's size without a time base (caller
    // releases), or null for a null image or when no scaler can be made.
    // Images that are not 32-bit RGB/ARGB are converted to ARGB32 first.
    ASVideoFrame* convertImageToFrame(QImage image);

    // Display size recorded by the last convertFrameToBitmap.
    int getPicWidth() const { return m_picWidth; }
    int getPicHeight() const { return m_picHeight; }

private:
    SwsContext* scalerFor(int width, int height, int format);

    int m_picWidth = 0;
    int m_picHeight = 0;
    int m_srcFormat = 0;
    int m_srcWidth = 0;
    int m_srcHeight = 0;
    SwsContext* m_scaler = nullptr;
};
