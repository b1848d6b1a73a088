#include "ASFrameImage.h"

#include <QFileInfo>
#include <QImageWriter>

#include <memory>

#include "ASColorMatrix.h"
#include "ASPictureGeometry.h"
#include "ASVideoFrame.h"

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

namespace {

struct SwsDeleter {
    void operator()(SwsContext* context) const { sws_freeContext(context); }
};

int swsColorspace(const AVFrame* frame)
{
    // Mirrors ASColorMatrix::forFrame so snapshots match the screen.
    switch (frame->colorspace) {
    case AVCOL_SPC_BT709:
        return SWS_CS_ITU709;
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL:
        return SWS_CS_BT2020;
    case AVCOL_SPC_SMPTE240M:
        return SWS_CS_SMPTE240M;
    case AVCOL_SPC_UNSPECIFIED:
    case AVCOL_SPC_RESERVED:
        return frame->height >= 720 ? SWS_CS_ITU709 : SWS_CS_ITU601;
    default:
        return SWS_CS_ITU601;
    }
}

bool isFullRange(const AVFrame* frame)
{
    // The shader's matrix carries the range in its offset of Y.
    return ASColorMatrix::forFrame(frame).offset[0] == 0.0f;
}

QByteArray formatForPath(const QString& path)
{
    const QByteArray suffix = QFileInfo(path).suffix().toLower().toLatin1();
    if (suffix == "jpg" || suffix == "jpeg")
        return "JPEG";
    if (suffix == "png")
        return "PNG";
    if (!suffix.isEmpty() && QImageWriter::supportedImageFormats().contains(suffix))
        return suffix;
    return "JPEG";
}

}  // namespace

QImage ASFrameImage::toImage(const ASVideoFrame* frame)
{
    const AVFrame* av = frame ? frame->frame() : nullptr;
    if (!av || !av->data[0] || av->width <= 0 || av->height <= 0)
        return QImage();
    const QSize size = ASPictureGeometry::displaySize(av);
    std::unique_ptr<SwsContext, SwsDeleter> sws(
        sws_getContext(av->width, av->height, static_cast<AVPixelFormat>(av->format), size.width(), size.height(),
                       AV_PIX_FMT_RGBA, SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr,
                       nullptr));
    if (!sws)
        return QImage();
    const int* coefficients = sws_getCoefficients(swsColorspace(av));
    sws_setColorspaceDetails(sws.get(), coefficients, isFullRange(av) ? 1 : 0, coefficients, 1, 0, 1 << 16, 1 << 16);
    QImage image(size, QImage::Format_RGBA8888);
    if (image.isNull())
        return QImage();
    uint8_t* dst[4] = {image.bits(), nullptr, nullptr, nullptr};
    int dstStride[4] = {static_cast<int>(image.bytesPerLine()), 0, 0, 0};
    if (sws_scale(sws.get(), av->data, av->linesize, 0, av->height, dst, dstStride) <= 0)
        return QImage();
    return image.convertToFormat(QImage::Format_RGB32);
}

int ASFrameImage::writeToPath(const ASVideoFrame* frame, const char* path)
{
    const QImage image = toImage(frame);
    if (image.isNull())
        return -1;
    if (!path || !*path)
        return -2;
    const QString file = QString::fromLocal8Bit(path);
    QImageWriter writer(file, formatForPath(file));
    writer.setQuality(95);
    return writer.write(image) ? 0 : -2;
}
