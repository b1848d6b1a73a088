/*
 * Computes the size a picture is shown at, by stretching its width by the sample aspect ratio, and
 * the centred rectangle that fits it inside a surface.
 */
#include "ASPictureGeometry.h"

#include <cmath>

extern "C" {
#include <libavutil/frame.h>
}

QSize ASPictureGeometry::displaySize(int width, int height, int sarNum, int sarDen)
{
    if (sarNum <= 0 || sarDen <= 0 || sarNum == sarDen)
        return QSize(width, height);
    // For 720×576 with a ratio of 16:15, the width becomes 720 × 16 / 15 = 768. The product is
    // taken in long long so it cannot overflow int first.
    return QSize(static_cast<int>(static_cast<long long>(width) * sarNum / sarDen), height);
}

QSize ASPictureGeometry::displaySize(const AVFrame* frame)
{
    if (!frame)
        return QSize();
    return displaySize(frame->width, frame->height, frame->sample_aspect_ratio.num, frame->sample_aspect_ratio.den);
}

QRect ASPictureGeometry::letterbox(QSize picture, QSize area)
{
    if (picture.isEmpty() || area.isEmpty())
        return QRect();
    // A 1920×1080 picture in a 960×960 area scales by min(0.5, 0.889) = 0.5. That gives 960×540 at
    // y = (960 − 540) / 2 = 210.
    const double scale = std::min(double(area.width()) / picture.width(), double(area.height()) / picture.height());
    const int w = std::max(1, int(std::lround(picture.width() * scale)));
    const int h = std::max(1, int(std::lround(picture.height() * scale)));
    return QRect((area.width() - w) / 2, (area.height() - h) / 2, w, h);
}
