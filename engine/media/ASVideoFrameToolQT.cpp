/*
 * Converts between engine frames and Qt images with libswscale. Frame to image scales the picture
 * into an RGBA8888 QImage of its decoded size using a scaler cached in the object, then resizes it
 * to the display size of the description and records that size. Image to frame feeds 32-bit BGRA
 * bytes to a scaler made per call, which fills a newly allocated YUV 4:2:0 frame.
 */
#include "ASVideoFrameToolQT.h"

#include <memory>

#include "ASFFmpegPointers.h"
#include "ASVideoDescription.h"
#include "ASVideoFrame.h"

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

namespace {

// These are the three Qt formats stored as one 32-bit 0xAARRGGBB word per pixel, and they are
// passed to the scaler unconverted.
bool isBgraInMemory(QImage::Format format)
{
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32
        || format == QImage::Format_ARGB32_Premultiplied;
}

} // namespace

ASVideoFrameToolQT::ASVideoFrameToolQT() = default;

ASVideoFrameToolQT::~ASVideoFrameToolQT()
{
    sws_freeContext(m_scaler);
}

SwsContext* ASVideoFrameToolQT::scalerFor(int width, int height, int format)
{
    // The scaler is reused only while width, height and format match. A failed build leaves
    // m_scaler null, so the next call tries again even for the same source.
    if (m_scaler && width == m_srcWidth && height == m_srcHeight && format == m_srcFormat)
        return m_scaler;
    m_scaler = sws_getCachedContext(m_scaler, width, height, static_cast<AVPixelFormat>(format), width, height,
                                    AV_PIX_FMT_RGBA, SWS_BICUBIC, nullptr, nullptr, nullptr);
    m_srcWidth = width;
    m_srcHeight = height;
    m_srcFormat = format;
    return m_scaler;
}

QImage ASVideoFrameToolQT::convertFrameToBitmap(const ASVideoFrame* frame)
{
    const AVFrame* picture = frame ? frame->frame() : nullptr;
    const ASVideoDescription* des = frame ? frame->getVideoDes() : nullptr;
    if (!picture || !des || picture->width <= 0 || picture->height <= 0 || !picture->data[0])
        return QImage();
    // The size is recorded before converting, so the getters report this frame's display size even
    // when the conversion below fails.
    m_picWidth = des->displayWidth();
    m_picHeight = des->displayHeight();

    SwsContext* scaler = scalerFor(picture->width, picture->height, picture->format);
    if (!scaler)
        return QImage();
    QImage image(picture->width, picture->height, QImage::Format_RGBA8888);
    if (image.isNull())
        return QImage();
    uint8_t* destination[4] = {image.bits(), nullptr, nullptr, nullptr};
    // RGBA8888 is one packed plane, so only plane 0 is used, and Qt's bytesPerLine gives its row
    // stride.
    const int stride[4] = {static_cast<int>(image.bytesPerLine()), 0, 0, 0};
    if (sws_scale(scaler, picture->data, picture->linesize, 0, picture->height, destination, stride) < 0)
        return QImage();

    if (m_picWidth == picture->width && m_picHeight == picture->height)
        return image;
    // A missing display size keeps the decoded size. Otherwise, for example, a 720x576 picture
    // with a display size of 1024x576 is stretched to 1024x576 by nearest-pixel sampling.
    if (m_picWidth <= 0 || m_picHeight <= 0)
        return image;
    return image.scaled(m_picWidth, m_picHeight, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

ASVideoFrame* ASVideoFrameToolQT::convertImageToFrame(QImage image)
{
    if (image.isNull())
        return nullptr;
    // The scaler reads B, G, R, A bytes: the memory order of Qt's 32-bit
    // (A)RGB formats. Anything else would be read as garbage or overrun.
    if (!isBgraInMemory(image.format()))
        image = image.convertToFormat(QImage::Format_ARGB32);

    // The smart pointer frees the frame on each early return; release() hands it to the new
    // ASVideoFrame.
    AVFramePtr picture(av_frame_alloc());
    if (!picture)
        return nullptr;
    picture->width = image.width();
    picture->height = image.height();
    picture->format = AV_PIX_FMT_YUV420P;
    if (av_frame_get_buffer(picture.get(), 8) < 0)
        return nullptr;

    SwsContextPtr scaler(sws_getContext(image.width(), image.height(), AV_PIX_FMT_BGRA, image.width(), image.height(),
                                    AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr));
    if (!scaler)
        return nullptr;
    const uint8_t* source[4] = {image.constBits(), nullptr, nullptr, nullptr};
    const int stride[4] = {static_cast<int>(image.bytesPerLine()), 0, 0, 0};
    // Only the pixel format changes. Each chroma plane is subsampled 2x2, so a 640x480 image gives
    // 320x240 U and V planes.
    if (sws_scale(scaler.get(), source, stride, 0, image.height(), picture->data, picture->linesize) < 0)
        return nullptr;
    return new ASVideoFrame(picture.release(), nullptr);
}
