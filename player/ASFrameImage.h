#pragma once

#include <QImage>

class ASVideoFrame;

// A video frame as an RGB image at its display size, converted with the
// frame's own colour matrix and range (the same choice the shader makes).
// For snapshots; runs on the caller's thread.
class ASFrameImage {
public:
    // A null image when the frame has no picture or cannot be converted.
    static QImage toImage(const ASVideoFrame* frame);
    // Writes `frame` to `path`: JPEG for ".jpg"/".jpeg", PNG for ".png",
    // other suffixes Qt can write by their own format, JPEG when the suffix
    // is unknown. 0, −1 without a picture, −2 when writing fails.
    static int writeToPath(const ASVideoFrame* frame, const char* path);
};
