/*
 * Draws decoded FFmpeg bitmap subtitles onto video pictures. blendToVideoFrame checks the display
 * interval, deep-copies the picture and calls blendRect for each bitmap rectangle. blendRect picks
 * a colour family with bitmapFormatFor, clips the rectangle to the picture, converts the palette
 * bitmap through that rectangle's RectCache with swscale, then alpha-blends it with a routine
 * chosen by pixel layout. The caches live in m_rectCaches, indexed by rectangle, and persist
 * across calls, so drawing the same subtitle again reuses the converted bitmap while the clipped
 * geometry and target family stay the same.
 */
#include "ASSubtitleFrame.h"

#include "ASLog.h"

#include <algorithm>
#include <cstdio>

#include "ASFFmpegPointers.h"
#include "ASVideoFrame.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/imgutils.h>
#include <libavutil/mem.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace {

// Display offsets are in milliseconds and pts is in ticks, so multiplying by 1000 converts them;
// e.g. start_display_time 1500 adds 1,500,000 ticks.
constexpr int64_t kTicksPerMillisecond = 1000;

// Lets unique_ptr free an av_malloc buffer with av_free instead of delete.
struct BufferDeleter {
    void operator()(uint8_t* buffer) const { av_free(buffer); }
};

// The colour family a rectangle's palette bitmap is converted to for a
// picture format; AV_PIX_FMT_NONE when pictures of that format are not drawn on.
AVPixelFormat bitmapFormatFor(int pictureFormat)
{
    switch (pictureFormat) {
    case AV_PIX_FMT_YUV420P:
    case AV_PIX_FMT_NV12:
    case AV_PIX_FMT_NV21:
    case AV_PIX_FMT_YUVA420P:
        // All four YUV layouts share one planar YUVA 4:2:0 bitmap; blendSemiPlanarYuv interleaves
        // its chroma itself for NV12 and NV21.
        return AV_PIX_FMT_YUVA420P;
    case AV_PIX_FMT_RGB24:
    case AV_PIX_FMT_BGR24:
    case AV_PIX_FMT_ARGB:
    case AV_PIX_FMT_RGBA:
    case AV_PIX_FMT_ABGR:
    case AV_PIX_FMT_BGRA:
        // Every packed RGB layout reads one RGBA bitmap; blendPackedRgb places the channels for
        // each byte order.
        return AV_PIX_FMT_RGBA;
    default:
        return AV_PIX_FMT_NONE;
    }
}

// Linear alpha blend in integers: alpha 255 gives the source, 0 keeps the destination. E.g. source
// 200, destination 100, alpha 128 gives (25600 + 12700) / 255 = 150. The min keeps the result
// within a byte.
inline uint8_t mix(int source, int destination, int alpha)
{
    const int value = (source * alpha + destination * (255 - alpha)) / 255;
    return static_cast<uint8_t>(std::min(value, 255));
}

const char* formatName(int format)
{
    // av_get_pix_fmt_name returns null for unknown formats, so log messages fall back to the text
    // none.
    const char* name = av_get_pix_fmt_name(static_cast<AVPixelFormat>(format));
    return name ? name : "none";
}

// The part of a rectangle that lies on the picture: where it lands and
// which part of the bitmap it shows.
struct ClippedRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int sourceX = 0;
    int sourceY = 0;
};

// Clamps the corner onto the picture, shifts the bitmap start by the same amount, then cuts width
// and height to what fits on both. E.g. x = -10, w = 50 on a 640-wide picture gives x 0, sourceX
// 10, width min(40, 640) = 40. A rectangle wholly outside gives a width or height of 0 or less,
// which blendRect treats as off-picture.
ClippedRect clip(const AVSubtitleRect& rect, int pictureWidth, int pictureHeight)
{
    ClippedRect clipped;
    clipped.x = std::clamp(rect.x, 0, pictureWidth);
    clipped.y = std::clamp(rect.y, 0, pictureHeight);
    clipped.sourceX = clipped.x - rect.x;
    clipped.sourceY = clipped.y - rect.y;
    clipped.width = std::min(rect.w - clipped.sourceX, pictureWidth - clipped.x);
    clipped.height = std::min(rect.h - clipped.sourceY, pictureHeight - clipped.y);
    return clipped;
}

} // namespace

// A rectangle's bitmap converted to the colour family of the pictures it is
// drawn on, kept while the clipped size and that family stay the same.
struct ASSubtitleFrame::RectCache {
    // Handed to sws_getCachedContext, which reuses it when parameters are unchanged and otherwise
    // frees it and returns a new context.
    SwsContextPtr scaler;
    std::unique_ptr<uint8_t, BufferDeleter> buffer;
    // Plane pointers and strides into buffer as laid out by av_image_fill_arrays. For YUVA420P,
    // planes 0 to 3 are Y, U, V and A; for RGBA, only plane 0 is used.
    uint8_t* data[4] = {};
    int linesize[4] = {};
    int width = 0;
    int height = 0;
    int sourceX = 0;
    int sourceY = 0;
    AVPixelFormat format = AV_PIX_FMT_NONE;

    // Compares only geometry and target family, not bitmap pixels.
    bool matches(const ClippedRect& area, AVPixelFormat target) const
    {
        return buffer && width == area.width && height == area.height && sourceX == area.sourceX
            && sourceY == area.sourceY && format == target;
    }

    bool fill(const AVSubtitleRect& rect, const ClippedRect& area, AVPixelFormat target)
    {
        // The cache is marked empty first, so any failure below leaves matches() false and the
        // next call tries again.
        buffer.reset();
        format = AV_PIX_FMT_NONE;
        // Ownership passes into sws_getCachedContext and the result is wrapped again. Input and
        // output sizes are equal, so the context only converts PAL8 to the target format.
        SwsContext* cached = sws_getCachedContext(scaler.release(), area.width, area.height, AV_PIX_FMT_PAL8,
                                                  area.width, area.height, target, 0, nullptr, nullptr, nullptr);
        scaler.reset(cached);
        if (!scaler) {
            ASLog::output("media", nullptr, "Failed to convert subtitle rect pal8 to %s\n", formatName(target));
            return false;
        }
        // Alignment 32 is also used by av_image_fill_arrays below, so the strides agree with the
        // allocated size.
        const int size = av_image_get_buffer_size(target, area.width, area.height, 32);
        if (size < 0)
            return false;
        buffer.reset(static_cast<uint8_t*>(av_malloc(static_cast<size_t>(size))));
        if (!buffer
            || av_image_fill_arrays(data, linesize, buffer.get(), target, area.width, area.height, 32) < 0) {
            buffer.reset();
            return false;
        }
        // Plane 0 starts at the clipped origin inside the palette indices. Plane 1 is the palette,
        // which swscale reads for PAL8 input, so it needs no stride.
        const uint8_t* source[4] = {rect.data[0] + area.sourceY * rect.linesize[0] + area.sourceX, rect.data[1],
                                    nullptr, nullptr};
        const int sourceStride[4] = {rect.linesize[0], 0, 0, 0};
        if (sws_scale(scaler.get(), source, sourceStride, 0, area.height, data, linesize) < 0) {
            ASLog::output("media", nullptr, "Failed to convert subtitle rect pal8 to %s\n", formatName(target));
            buffer.reset();
            return false;
        }
        // The geometry is recorded only after a successful conversion, so matches() never accepts
        // a partly filled buffer.
        width = area.width;
        height = area.height;
        sourceX = area.sourceX;
        sourceY = area.sourceY;
        format = target;
        return true;
    }
};

namespace {

// The Y plane, full resolution, for every YUV layout.
void blendLuma(AVFrame* picture, const ClippedRect& area, const uint8_t* const bitmap[4], const int bitmapStride[4])
{
    // Alpha comes from plane 3 of the YUVA bitmap and weights each Y sample one to one.
    for (int j = 0; j < area.height; ++j) {
        const uint8_t* alpha = bitmap[3] + j * bitmapStride[3];
        const uint8_t* luma = bitmap[0] + j * bitmapStride[0];
        uint8_t* row = picture->data[0] + (area.y + j) * picture->linesize[0] + area.x;
        for (int i = 0; i < area.width; ++i)
            row[i] = mix(luma[i], row[i], alpha[i]);
    }
}

void blendPlanarYuv(AVFrame* picture, const ClippedRect& area, const uint8_t* const bitmap[4],
                    const int bitmapStride[4])
{
    blendLuma(picture, area, bitmap, bitmapStride);
    // Chroma is half size both ways, so every second bitmap row and column is used, each weighted
    // by the alpha at its top-left full-resolution sample.
    for (int j = 0; j < area.height; j += 2) {
        const uint8_t* alpha = bitmap[3] + j * bitmapStride[3];
        const uint8_t* u = bitmap[1] + (j / 2) * bitmapStride[1];
        const uint8_t* v = bitmap[2] + (j / 2) * bitmapStride[2];
        // Destination chroma positions are the picture positions halved; e.g. area.y 5 with j 0
        // writes chroma row 2.
        const int row = (area.y + j) / 2;
        uint8_t* du = picture->data[1] + row * picture->linesize[1];
        uint8_t* dv = picture->data[2] + row * picture->linesize[2];
        for (int i = 0; i < area.width; i += 2) {
            const int column = (area.x + i) / 2;
            du[column] = mix(u[i / 2], du[column], alpha[i]);
            dv[column] = mix(v[i / 2], dv[column], alpha[i]);
        }
    }
}

void blendSemiPlanarYuv(AVFrame* picture, const ClippedRect& area, const uint8_t* const bitmap[4],
                        const int bitmapStride[4], bool vFirst)
{
    blendLuma(picture, area, bitmap, bitmapStride);
    // NV12 stores U then V in each interleaved pair, and NV21 stores V then U; the offsets pick
    // the byte within the pair.
    const int uOffset = vFirst ? 1 : 0;
    const int vOffset = vFirst ? 0 : 1;
    for (int j = 0; j < area.height; j += 2) {
        const uint8_t* alpha = bitmap[3] + j * bitmapStride[3];
        const uint8_t* u = bitmap[1] + (j / 2) * bitmapStride[1];
        const uint8_t* v = bitmap[2] + (j / 2) * bitmapStride[2];
        uint8_t* chroma = picture->data[1] + ((area.y + j) / 2) * picture->linesize[1];
        for (int i = 0; i < area.width; i += 2) {
            // Each chroma pair is two bytes wide, so pair c starts at byte 2c; e.g. area.x 6 with
            // i 2 gives byte 8.
            uint8_t* pair = chroma + ((area.x + i) / 2) * 2;
            pair[uOffset] = mix(u[i / 2], pair[uOffset], alpha[i]);
            pair[vOffset] = mix(v[i / 2], pair[vOffset], alpha[i]);
        }
    }
}

void blendPackedRgb(AVFrame* picture, const ClippedRect& area, const uint8_t* const bitmap[4],
                    const int bitmapStride[4])
{
    const int format = picture->format;
    // RGB24 and BGR24 use 3 bytes per pixel and the rest use 4. ARGB and ABGR lead with alpha, so
    // their colour bytes start one byte later. Green is always the middle colour byte; only red
    // and blue trade places.
    const int bytesPerPixel = (format == AV_PIX_FMT_RGB24 || format == AV_PIX_FMT_BGR24) ? 3 : 4;
    const int lead = (format == AV_PIX_FMT_ARGB || format == AV_PIX_FMT_ABGR) ? 1 : 0;
    const bool blueFirst = format == AV_PIX_FMT_BGR24 || format == AV_PIX_FMT_ABGR || format == AV_PIX_FMT_BGRA;
    const int redAt = blueFirst ? 2 : 0;
    const int blueAt = blueFirst ? 0 : 2;
    for (int j = 0; j < area.height; ++j) {
        const uint8_t* source = bitmap[0] + j * bitmapStride[0];
        uint8_t* row = picture->data[0] + (area.y + j) * picture->linesize[0];
        for (int i = 0; i < area.width; ++i) {
            // Bitmap pixels are RGBA, 4 bytes each, with coverage in byte 3. For BGRA, bitmap red
            // lands in pixel byte 2. The picture's own alpha byte is not written.
            const uint8_t* rgba = source + i * 4;
            uint8_t* pixel = row + (area.x + i) * bytesPerPixel + lead;
            pixel[redAt] = mix(rgba[0], pixel[redAt], rgba[3]);
            pixel[1] = mix(rgba[1], pixel[1], rgba[3]);
            pixel[blueAt] = mix(rgba[2], pixel[blueAt], rgba[3]);
        }
    }
}

} // namespace

// The zeroed allocation means num_rects is 0 and rects is null until the decoder writes into the
// struct.
ASSubtitleFrame::ASSubtitleFrame() : m_subtitle(static_cast<AVSubtitle*>(av_mallocz(sizeof(AVSubtitle)))) {}

ASSubtitleFrame::~ASSubtitleFrame()
{
    if (m_subtitle) {
        // avsubtitle_free releases the rectangles and their buffers, and av_free then releases the
        // struct itself.
        avsubtitle_free(m_subtitle);
        av_free(m_subtitle);
    }
}

int64_t ASSubtitleFrame::startTime() const
{
    if (!m_subtitle)
        return 0;
    // A missing pts counts as 0; e.g. pts 2,000,000 with start_display_time 500 gives 2,500,000
    // ticks.
    const int64_t base = m_subtitle->pts == AV_NOPTS_VALUE ? 0 : m_subtitle->pts;
    return base + int64_t(m_subtitle->start_display_time) * kTicksPerMillisecond;
}

int64_t ASSubtitleFrame::endTime() const
{
    if (!m_subtitle)
        return 0;
    const int64_t base = m_subtitle->pts == AV_NOPTS_VALUE ? 0 : m_subtitle->pts;
    return base + int64_t(m_subtitle->end_display_time) * kTicksPerMillisecond;
}

bool ASSubtitleFrame::isShownAt(int64_t ticks) const
{
    // Both ends are included, so a frame exactly at endTime still gets the subtitle.
    return ticks >= startTime() && ticks <= endTime();
}

ASVideoFrame* ASSubtitleFrame::blendToVideoFrame(const ASVideoFrame* frame)
{
    // All of these checks run before any copy is made, so frames outside the interval cost
    // nothing.
    if (!m_subtitle || !frame || !frame->frame() || m_subtitle->num_rects == 0 || !isShownAt(frame->getFramePts()))
        return nullptr;
    ASVideoFrame* copy = frame->deepCopy();
    if (!copy)
        return nullptr;
    // The cache vector only grows, keeping one slot per rectangle index across calls.
    if (m_rectCaches.size() < m_subtitle->num_rects)
        m_rectCaches.resize(m_subtitle->num_rects);

    bool drawn = false;
    for (unsigned index = 0; index < m_subtitle->num_rects; ++index) {
        const AVSubtitleRect* rect = m_subtitle->rects[index];
        // Text rectangles carry no bitmap; libass-style rendering is not ours.
        if (!rect || rect->type != SUBTITLE_BITMAP || !rect->data[0] || !rect->data[1])
            continue;
        // blendRect uses the same index into m_rectCaches, so each rectangle keeps its own cache
        // slot.
        const RectResult result = blendRect(static_cast<int>(index), copy);
        if (result == RectResult::Drawn)
            drawn = true;
        else if (result == RectResult::Failed)
            ASLog::output("media", nullptr, "waring failed to blend subtitle rect at %d.\n", index + 1);
    }
    // A copy with nothing drawn on it is released, so the caller gets null instead of an unchanged
    // duplicate.
    if (!drawn) {
        copy->release();
        return nullptr;
    }
    return copy;
}

ASSubtitleFrame::RectResult ASSubtitleFrame::blendRect(int index, ASVideoFrame* target)
{
    AVFrame* picture = target->frame();
    const AVSubtitleRect& rect = *m_subtitle->rects[index];
    // The check runs once per rectangle, so an unsupported picture format is logged once for each
    // bitmap rectangle.
    const AVPixelFormat bitmapFormat = bitmapFormatFor(picture->format);
    if (bitmapFormat == AV_PIX_FMT_NONE) {
        ASLog::output("media", nullptr, "Can't blend frame with format %s.\n", formatName(picture->format));
        return RectResult::Failed;
    }
    const ClippedRect area = clip(rect, picture->width, picture->height);
    // Entirely off the picture: there is nothing to draw and nothing wrong.
    if (area.width <= 0 || area.height <= 0)
        return RectResult::OffPicture;

    std::unique_ptr<RectCache>& cache = m_rectCaches[static_cast<size_t>(index)];
    if (!cache)
        cache = std::make_unique<RectCache>();
    // Conversion runs only on a cache miss. A failed fill leaves the cache empty, so the next call
    // tries again.
    if (!cache->matches(area, bitmapFormat) && !cache->fill(rect, area, bitmapFormat)) {
        ASLog::output("media", nullptr, "failed to fill subtitle rect cache.\n");
        return RectResult::Failed;
    }

    // YUVA420P uses the planar routine, which leaves the picture's alpha plane as it was. The
    // default branch receives only the six packed RGB formats, because bitmapFormatFor has already
    // rejected the others.
    switch (picture->format) {
    case AV_PIX_FMT_YUV420P:
    case AV_PIX_FMT_YUVA420P:
        blendPlanarYuv(picture, area, cache->data, cache->linesize);
        break;
    case AV_PIX_FMT_NV12:
        blendSemiPlanarYuv(picture, area, cache->data, cache->linesize, false);
        break;
    case AV_PIX_FMT_NV21:
        blendSemiPlanarYuv(picture, area, cache->data, cache->linesize, true);
        break;
    default:
        blendPackedRgb(picture, area, cache->data, cache->linesize);
        break;
    }
    return RectResult::Drawn;
}
