#pragma once

#include <QImage>
#include <QSize>

#include <memory>

struct AVFrame;

// Turns video frames into RGB images of a chosen size with libswscale, using
// each frame's colour matrix and range (the choice the shader makes, so both
// surfaces and snapshots show the same colours). The scaler is kept between
// calls and rebuilt only when the source's format, size or colours or the
// target size change. Use from one thread at a time.
class ASFrameScaler {
public:
    enum Quality {
        // Bilinear, for pictures on screen every frame.
        Playback,
        // Bicubic with exact rounding and full chroma, for snapshots.
        Still,
    };

    explicit ASFrameScaler(Quality quality = Playback);
    ~ASFrameScaler();
    ASFrameScaler(const ASFrameScaler&) = delete;
    ASFrameScaler& operator=(const ASFrameScaler&) = delete;

    // `frame` scaled to `size` in QImage::Format_RGB32, or a null image when
    // the frame has no picture or cannot be converted. Playback images reuse
    // the memory of earlier ones that nobody holds any more.
    QImage scale(const AVFrame* frame, QSize size);

    // How often the scaler has been built so far.
    int scalerBuilds() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
