#pragma once

#include <cstdint>
#include <string>

// How a player turns the decoded pictures of a video stream upright, as the
// stream's display matrix asks: a clockwise turn by a quarter, half or three
// quarters, possibly mirrored. Phones record portrait clips as landscape
// pictures plus such a matrix. A plain value; any thread.
class ASVideoOrientation {
public:
    // Upright: pictures are shown as decoded.
    ASVideoOrientation() = default;
    // From FFmpeg's display-matrix side data (nine 32-bit fixed-point
    // numbers). Null, or a turn that is not a multiple of 90 degrees, gives
    // the upright orientation: pictures are then left as they are.
    static ASVideoOrientation fromDisplayMatrix(const int32_t* matrix);

    // 0, 90, 180 or 270: how far the picture is turned clockwise for display.
    int clockwiseDegrees() const { return m_degrees; }
    // The displayed picture is a mirror image of the decoded one.
    bool mirrored() const { return m_mirrored; }
    bool isUpright() const { return m_filters.empty(); }
    // Width and height trade places on display (a quarter turn).
    bool swapsAxes() const { return m_swapsAxes; }
    // The libavfilter chain that makes decoded pictures upright
    // ("transpose=clock", "hflip,vflip" ...); empty when upright.
    const std::string& filterChain() const { return m_filters; }

    bool operator==(const ASVideoOrientation& other) const { return m_filters == other.m_filters; }
    bool operator!=(const ASVideoOrientation& other) const { return !(*this == other); }

private:
    int m_degrees = 0;
    bool m_mirrored = false;
    bool m_swapsAxes = false;
    std::string m_filters;
};
