#include "ASVideoOrientation.h"

#include <cmath>

extern "C" {
#include <libavutil/display.h>
}

namespace {

// The turn a player applies, clockwise, in [0, 360).
double displayTurn(const int32_t* matrix)
{
    double theta = -std::round(av_display_rotation_get(matrix));
    theta -= 360 * std::floor(theta / 360 + 0.9 / 360);
    return theta;
}

bool near(double angle, double target) { return std::fabs(angle - target) < 1.0; }

// Each chain as a clockwise turn applied after an optional horizontal mirror.
struct Shape {
    const char* filters;
    int degrees;
    bool mirrored;
};

const Shape kShapes[] = {
    { "transpose=clock", 90, false },       { "transpose=cclock", 270, false },
    { "transpose=clock_flip", 90, true },   { "transpose=cclock_flip", 270, true },
    { "hflip,vflip", 180, false },          { "hflip", 0, true },
    { "vflip", 180, true },
};

// The same filters as FFmpeg's own command-line tool chooses, so that a file
// comes out the way ffplay and other players show it.
std::string uprightFilters(const int32_t* matrix)
{
    const double theta = displayTurn(matrix);
    if (near(theta, 90))
        return matrix[3] > 0 ? "transpose=cclock_flip" : "transpose=clock";
    if (near(theta, 270))
        return matrix[3] < 0 ? "transpose=clock_flip" : "transpose=cclock";
    if (near(theta, 180)) {
        std::string filters;
        if (matrix[0] < 0)
            filters = "hflip";
        if (matrix[4] < 0)
            filters += filters.empty() ? "vflip" : ",vflip";
        return filters;
    }
    if (near(theta, 0) || near(theta, 360))
        return matrix[4] < 0 ? "vflip" : "";
    return std::string();
}

} // namespace

ASVideoOrientation ASVideoOrientation::fromDisplayMatrix(const int32_t* matrix)
{
    ASVideoOrientation orientation;
    if (!matrix)
        return orientation;
    const std::string filters = uprightFilters(matrix);
    for (const Shape& shape : kShapes) {
        if (filters == shape.filters) {
            orientation.m_filters = filters;
            orientation.m_degrees = shape.degrees;
            orientation.m_mirrored = shape.mirrored;
            orientation.m_swapsAxes = shape.degrees == 90 || shape.degrees == 270;
        }
    }
    return orientation;
}
