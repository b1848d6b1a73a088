/*
 * Owns a small libavfilter graph that applies the orientation's filter chain to single pictures.
 * apply builds the graph lazily, when none exists or when the picture's size or format differs
 * from the one it was built for. setOrientation drops the graph so the next picture rebuilds it
 * with the new chain. Each picture is pushed with a kept reference and pulled right away. On any
 * failure the graph is dropped and the input picture is returned unchanged.
 */
#include "ASOrientationFilter.h"

#include <cstdio>
#include <string>

#include "ASFFmpegPointers.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/frame.h>
}

void ASOrientationFilter::GraphDeleter::operator()(AVFilterGraph* graph) const { avfilter_graph_free(&graph); }

ASOrientationFilter::ASOrientationFilter() = default;

ASOrientationFilter::~ASOrientationFilter() = default;

void ASOrientationFilter::setOrientation(const ASVideoOrientation& orientation)
{
    // The same orientation keeps the graph already built.
    if (orientation == m_orientation)
        return;
    m_orientation = orientation;
    m_graph.reset();
}

bool ASOrientationFilter::buildGraph(const AVFrame* frame)
{
    m_graph.reset(avfilter_graph_alloc());
    // The contexts belong to the graph, so they are cleared with it and never outlive a failed
    // rebuild.
    m_source = m_sink = nullptr;
    if (!m_graph)
        return false;
    // Limits the graph to one worker thread.
    m_graph->nb_threads = 1;
    // An unset aspect ratio falls back to 1/1 so the buffer source gets a valid pixel aspect.
    const AVRational aspect = frame->sample_aspect_ratio.num > 0 ? frame->sample_aspect_ratio : AVRational{ 1, 1 };
    // Timestamps pass through untouched, so any time base will do.
    const std::string args = "video_size=" + std::to_string(frame->width) + "x" + std::to_string(frame->height)
        + ":pix_fmt=" + std::to_string(frame->format) + ":time_base=1/1000000:pixel_aspect="
        + std::to_string(aspect.num) + "/" + std::to_string(aspect.den);
    if (avfilter_graph_create_filter(&m_source, avfilter_get_by_name("buffer"), "in", args.c_str(), nullptr,
                                     m_graph.get())
            < 0
        || avfilter_graph_create_filter(&m_sink, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr,
                                        m_graph.get())
            < 0) {
        m_graph.reset();
        return false;
    }
    AVFilterInOut* outputs = avfilter_inout_alloc();
    AVFilterInOut* inputs = avfilter_inout_alloc();
    bool built = outputs && inputs;
    if (built) {
        outputs->name = av_strdup("in");
        outputs->filter_ctx = m_source;
        inputs->name = av_strdup("out");
        inputs->filter_ctx = m_sink;
        built = avfilter_graph_parse_ptr(m_graph.get(), m_orientation.filterChain().c_str(), &inputs, &outputs, nullptr)
                >= 0
            && avfilter_graph_config(m_graph.get(), nullptr) >= 0;
    }
    // The lists are freed whether or not parsing succeeded.
    avfilter_inout_free(&inputs);
    avfilter_inout_free(&outputs);
    if (!built) {
        m_graph.reset();
        return false;
    }
    // The size and format are recorded only after a successful build. After a failure m_graph is
    // null, so the next picture tries again.
    m_width = frame->width;
    m_height = frame->height;
    m_format = frame->format;
    return true;
}

AVFrame* ASOrientationFilter::apply(AVFrame* frame)
{
    if (!frame || m_orientation.isUpright())
        return frame;
    // Example: a 1920x1080 picture after 1080x1920 ones forces a rebuild for the new size.
    const bool changed = frame->width != m_width || frame->height != m_height || frame->format != m_format;
    if ((!m_graph || changed) && !buildGraph(frame))
        return frame;
    // The wrapper frees the caller's frame once the upright copy exists. KEEP_REF leaves its data
    // in place so it can still be returned on failure.
    AVFramePtr input(frame);
    AVFramePtr upright(av_frame_alloc());
    // The picture must come out of the sink at once; an empty sink counts as a failure like any
    // other.
    if (!upright || av_buffersrc_add_frame_flags(m_source, input.get(), AV_BUFFERSRC_FLAG_KEEP_REF) < 0
        || av_buffersink_get_frame(m_sink, upright.get()) < 0) {
        // Start afresh with the next picture; this one goes on as decoded.
        m_graph.reset();
        return input.release();
    }
    return upright.release();
}
