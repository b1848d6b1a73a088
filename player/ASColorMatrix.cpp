/*
 * Builds the matrix and offsets that turn 8-bit YUV into RGB, from the luma weights of red and
 * blue and a full or limited range. forFrame picks the weights from the frame's colourspace tag
 * (falling back on picture height when untagged) and the range from its range tag or a JPEG pixel
 * format, then hands them to make. apply evaluates the same formula on the CPU that the shader
 * evaluates per pixel.
 */
#include "ASColorMatrix.h"

#include <algorithm>
#include <cmath>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

namespace {

bool isJpegFormat(int format)
{
    return format == AV_PIX_FMT_YUVJ420P || format == AV_PIX_FMT_YUVJ422P || format == AV_PIX_FMT_YUVJ444P
        || format == AV_PIX_FMT_YUVJ440P || format == AV_PIX_FMT_YUVJ411P;
}

}  // namespace

ASColorMatrix ASColorMatrix::make(float kr, float kb, bool fullRange)
{
    // The three weights sum to one, so green's weight is what red and blue leave: for BT.601, 1 −
    // 0.299 − 0.114 = 0.587.
    const float kg = 1.0f - kr - kb;
    // Full-range coefficients for Y in 0…1 and U, V in −0.5…0.5.
    const float base[9] = {
        1.0f, 0.0f, 2.0f * (1.0f - kr),
        1.0f, -2.0f * kb * (1.0f - kb) / kg, -2.0f * kr * (1.0f - kr) / kg,
        1.0f, 2.0f * (1.0f - kb), 0.0f,
    };
    // Limited range stretches Y from 16…235 and chroma from 16…240.
    const float yScale = fullRange ? 1.0f : 255.0f / 219.0f;
    // For make(0.299, 0.114, false), red's V coefficient is 2 × 0.701 = 1.402, times 255/224 ≈
    // 1.596. Y's is 255/219 ≈ 1.164.
    const float cScale = fullRange ? 1.0f : 255.0f / 224.0f;
    ASColorMatrix m{};
    for (int row = 0; row < 3; ++row) {
        m.matrix[row * 3 + 0] = base[row * 3 + 0] * yScale;
        m.matrix[row * 3 + 1] = base[row * 3 + 1] * cScale;
        m.matrix[row * 3 + 2] = base[row * 3 + 2] * cScale;
    }
    // Only limited range lifts black above zero; the chroma centre is 128 in both ranges.
    m.offset[0] = fullRange ? 0.0f : 16.0f / 255.0f;
    m.offset[1] = 128.0f / 255.0f;
    m.offset[2] = 128.0f / 255.0f;
    return m;
}

ASColorMatrix ASColorMatrix::forFrame(const AVFrame* frame)
{
    float kr = 0.299f;
    float kb = 0.114f;
    bool full = false;
    // A null frame keeps BT.601 in limited range.
    if (frame) {
        switch (frame->colorspace) {
        case AVCOL_SPC_BT709:
            kr = 0.2126f;
            kb = 0.0722f;
            break;
        case AVCOL_SPC_BT2020_NCL:
        case AVCOL_SPC_BT2020_CL:
            kr = 0.2627f;
            kb = 0.0593f;
            break;
        case AVCOL_SPC_SMPTE240M:
            kr = 0.212f;
            kb = 0.087f;
            break;
        case AVCOL_SPC_UNSPECIFIED:
        case AVCOL_SPC_RESERVED:
            // Untagged pictures are guessed by height: 1280×720 gets BT.709, 720×576 keeps BT.601.
            if (frame->height >= 720) {
                kr = 0.2126f;
                kb = 0.0722f;
            }
            break;
        default:
            break;
        }
        // An explicit MPEG range tag wins over a JPEG pixel format; only an unspecified range
        // defers to the format.
        full = frame->color_range == AVCOL_RANGE_JPEG
            || (frame->color_range == AVCOL_RANGE_UNSPECIFIED && isJpegFormat(frame->format));
    }
    return make(kr, kb, full);
}

void ASColorMatrix::apply(int y, int u, int v, int rgb[3]) const
{
    // Limited range worked through: y = 16 with u = v = 128 gives all inputs zero and so black. y
    // = 235 gives 219/255 × 255/219 = 1, so white.
    const float in[3] = {y / 255.0f - offset[0], u / 255.0f - offset[1], v / 255.0f - offset[2]};
    for (int row = 0; row < 3; ++row) {
        const float value = matrix[row * 3] * in[0] + matrix[row * 3 + 1] * in[1] + matrix[row * 3 + 2] * in[2];
        // Clamped to 0…1 before scaling and rounding, so out-of-gamut values saturate at 0 or 255
        // and never wrap.
        rgb[row] = static_cast<int>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
    }
}
