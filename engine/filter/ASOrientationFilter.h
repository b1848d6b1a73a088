#pragma once

#include <memory>

#include "ASVideoOrientation.h"

struct AVFilterContext;
struct AVFilterGraph;
struct AVFrame;

// Turns decoded pictures upright for an ASVideoOrientation, before anything
// else (editing, scaling) sees them. The libavfilter graph is built on the
// first picture and rebuilt when the picture size or format changes.
// Create and destroy as a plain member; one thread at a time.
class ASOrientationFilter {
public:
    ASOrientationFilter();
    ~ASOrientationFilter();
    ASOrientationFilter(const ASOrientationFilter&) = delete;
    ASOrientationFilter& operator=(const ASOrientationFilter&) = delete;

    // Later pictures are turned this way; an upright orientation lets them
    // pass unchanged.
    void setOrientation(const ASVideoOrientation& orientation);
    const ASVideoOrientation& orientation() const { return m_orientation; }

    // Takes over `frame` and returns the upright picture with the same
    // timestamp and properties (a new frame, or `frame` itself when nothing
    // is to be done). The caller frees the result with av_frame_free. When
    // the graph fails, the picture is passed on as it is rather than lost.
    AVFrame* apply(AVFrame* frame);

private:
    struct GraphDeleter {
        void operator()(AVFilterGraph* graph) const;
    };

    bool buildGraph(const AVFrame* frame);

    ASVideoOrientation m_orientation;
    std::unique_ptr<AVFilterGraph, GraphDeleter> m_graph;
    AVFilterContext* m_source = nullptr;
    AVFilterContext* m_sink = nullptr;
    int m_width = 0;
    int m_height = 0;
    int m_format = -1;
};
