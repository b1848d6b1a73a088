#include "ASFrameScaler.h"

#include <array>
#include <atomic>
#include <tuple>
#include <utility>

#include "ASColorMatrix.h"
#include "ASFFmpegPointers.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/macros.h>
#include <libavutil/mem.h>
#include <libswscale/swscale.h>
}

namespace {

// Mirrors ASColorMatrix::forFrame, so the raster path and the shader agree.
int swsColorspace(const AVFrame* frame)
{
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

// What the scaler was built for.
struct ScalerKey {
    int format = -1;
    int width = 0;
    int height = 0;
    int colorspace = 0;
    bool fullRange = false;
    QSize target;

    bool operator==(const ScalerKey& other) const
    {
        return std::tie(format, width, height, colorspace, fullRange, target)
            == std::tie(other.format, other.width, other.height, other.colorspace, other.fullRange, other.target);
    }
};

// A picture on screen, one being painted and one being filled.
constexpr size_t kPooledImages = 3;

// libswscale writes whole vector registers, past the last pixel of a line:
// lines are padded to this many bytes, and one line more is allocated.
constexpr int kLineAlignment = 64;

// An RGB32 image whose memory libswscale may write to in its own way.
QImage paddedImage(QSize size)
{
    const int stride = FFALIGN(size.width() * 4, kLineAlignment);
    auto* pixels = static_cast<uchar*>(av_malloc(static_cast<size_t>(stride) * (size.height() + 1)));
    if (!pixels)
        return QImage();
    return QImage(pixels, size.width(), size.height(), stride, QImage::Format_RGB32, av_free, pixels);
}

}  // namespace

struct ASFrameScaler::Private {
    Quality quality;
    ScalerKey key;
    SwsContextPtr sws;
    int builds = 0;
    std::array<QImage, kPooledImages> pool;

    bool prepare(const AVFrame* frame, QSize size);
    // An image to fill and the pool slot it goes back to (-1: none).
    QImage target(QSize size, int* slot);
};

ASFrameScaler::ASFrameScaler(Quality quality) : d(new Private)
{
    d->quality = quality;
}

ASFrameScaler::~ASFrameScaler() = default;

int ASFrameScaler::scalerBuilds() const
{
    return d->builds;
}

bool ASFrameScaler::Private::prepare(const AVFrame* frame, QSize size)
{
    ScalerKey wanted;
    wanted.format = frame->format;
    wanted.width = frame->width;
    wanted.height = frame->height;
    wanted.colorspace = swsColorspace(frame);
    wanted.fullRange = isFullRange(frame);
    wanted.target = size;
    if (sws && key == wanted)
        return true;
    const int flags = quality == Still ? SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT : SWS_BILINEAR;
    sws.reset(sws_getContext(frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), size.width(),
                             size.height(), AV_PIX_FMT_RGB32, flags, nullptr, nullptr, nullptr));
    if (!sws)
        return false;
    const int* coefficients = sws_getCoefficients(wanted.colorspace);
    sws_setColorspaceDetails(sws.get(), coefficients, wanted.fullRange ? 1 : 0, coefficients, 1, 0, 1 << 16,
                             1 << 16);
    key = wanted;
    ++builds;
    return true;
}

// For playback an image of the pool that no one else holds any more, so its
// memory is not allocated and faulted in again every frame. It leaves the
// pool while it is filled, so that writing to it does not copy it.
QImage ASFrameScaler::Private::target(QSize size, int* slot)
{
    *slot = -1;
    if (quality == Playback) {
        for (size_t i = 0; i < pool.size(); ++i)
            if (pool[i].size() == size && pool[i].isDetached()) {
                // The last other holder (the painting thread) let go with a
                // release; its reads of the pixels come before our writes.
                std::atomic_thread_fence(std::memory_order_acquire);
                *slot = static_cast<int>(i);
                return std::move(pool[i]);
            }
        for (size_t i = 0; i < pool.size(); ++i)
            if (pool[i].isNull() || pool[i].isDetached()) {
                *slot = static_cast<int>(i);
                break;
            }
    }
    return paddedImage(size);
}

QImage ASFrameScaler::scale(const AVFrame* frame, QSize size)
{
    if (!frame || !frame->data[0] || frame->width <= 0 || frame->height <= 0 || size.isEmpty())
        return QImage();
    if (!d->prepare(frame, size))
        return QImage();
    int slot = -1;
    QImage image = d->target(size, &slot);
    if (image.isNull())
        return QImage();
    uint8_t* dst[4] = {image.bits(), nullptr, nullptr, nullptr};
    int dstStride[4] = {static_cast<int>(image.bytesPerLine()), 0, 0, 0};
    if (sws_scale(d->sws.get(), frame->data, frame->linesize, 0, frame->height, dst, dstStride) <= 0)
        return QImage();
    if (slot >= 0)
        d->pool[slot] = image;
    return image;
}
