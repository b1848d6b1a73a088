/*
 * Turns a video frame into an RGB image at its display size with a Still-quality scaler, and saves
 * it with QImageWriter in a format chosen from the file suffix.
 */
#include "ASFrameImage.h"

#include <QFileInfo>
#include <QImageWriter>

#include "ASFrameScaler.h"
#include "ASPictureGeometry.h"
#include "ASVideoFrame.h"

extern "C" {
#include <libavutil/frame.h>
}

namespace {

QByteArray formatForPath(const QString& path)
{
    const QByteArray suffix = QFileInfo(path).suffix().toLower().toLatin1();
    if (suffix == "jpg" || suffix == "jpeg")
        return "JPEG";
    if (suffix == "png")
        return "PNG";
    // A suffix such as "bmp" is used as the format name when Qt lists it as writable.
    if (!suffix.isEmpty() && QImageWriter::supportedImageFormats().contains(suffix))
        return suffix;
    return "JPEG";
}

}  // namespace

QImage ASFrameImage::toImage(const ASVideoFrame* frame)
{
    const AVFrame* av = frame ? frame->frame() : nullptr;
    if (!av)
        return QImage();
    // A new scaler per call, so each snapshot builds its libswscale context afresh.
    return ASFrameScaler(ASFrameScaler::Still).scale(av, ASPictureGeometry::displaySize(av));
}

int ASFrameImage::writeToPath(const ASVideoFrame* frame, const char* path)
{
    const QImage image = toImage(frame);
    if (image.isNull())
        return -1;
    // The picture is checked first, so a frame without one reports −1 even when the path is also
    // empty.
    if (!path || !*path)
        return -2;
    const QString file = QString::fromLocal8Bit(path);
    QImageWriter writer(file, formatForPath(file));
    writer.setQuality(95);
    return writer.write(image) ? 0 : -2;
}
