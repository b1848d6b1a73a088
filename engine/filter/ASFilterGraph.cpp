/*
 * Builds and runs a linear libavfilter graph. Retained steps are kept in order in m_parameters,
 * and configGraph joins their args() into one chain, creates a buffer source and a buffer sink,
 * and parses the chain between them. sendFrame pushes frames into the source context and
 * receiveFrame pulls them from the sink, rescaling pts back to the source's time base. Changes to
 * the steps take effect only at the next configGraph, which first drops the previous graph. A
 * failed configuration leaves m_graph, m_srcCtx and m_sinkCtx null, so valid() is false.
 */
#include "ASFilterGraph.h"

#include "ASLog.h"

#include <algorithm>
#include <cstdio>

#include "ASAudioDescription.h"
#include "ASAudioFrame.h"
#include "ASBufferSrcParameter.h"
#include "ASFFmpegPointers.h"
#include "ASFilterParameter.h"
#include "ASVideoDescription.h"
#include "ASVideoFrame.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/buffer.h>
#include <libavutil/frame.h>
#include <libavutil/mathematics.h>
}

namespace {

// Lets linkChain hold the in/out lists in unique_ptr so they are freed on every return path.
struct InOutDeleter {
    void operator()(AVFilterInOut* inOut) const { avfilter_inout_free(&inOut); }
};
using InOutPtr = std::unique_ptr<AVFilterInOut, InOutDeleter>;

// A null parameter counts as video here.
bool isAudio(const ASBufferSrcParameter* parameter)
{
    return parameter && parameter->type() == ASFilterTypeAudio;
}

// A time base with a zero or negative part counts as unset, for example 0/0 from a description
// that has none.
bool isValidTimeBase(int num, int den)
{
    return num > 0 && den > 0;
}

// The time base of the source description, which received frames are
// labelled with; what the buffer source assumed when the description has
// none.
AVRational labelTimeBase(const ASBufferSrcParameter* parameter, AVRational sourceLinkTimeBase)
{
    int num = 0;
    int den = 0;
    // A video description wins when both a video and an audio description exist.
    if (parameter && parameter->videoDes()) {
        num = parameter->videoDes()->timeBaseNum();
        den = parameter->videoDes()->timeBaseDen();
    } else if (parameter && parameter->audioDes()) {
        num = parameter->audioDes()->timeBaseNum();
        den = parameter->audioDes()->timeBaseDen();
    }
    // Example: a description of 1/44100 is used as it is, while 0/1 falls back to the source
    // link's time base.
    return isValidTimeBase(num, den) ? AVRational{num, den} : sourceLinkTimeBase;
}

} // namespace

void ASFilterGraph::GraphDeleter::operator()(AVFilterGraph* graph) const
{
    avfilter_graph_free(&graph);
}

ASFilterGraph::ASFilterGraph(const ASBufferSrcParameter* src) : m_srcParameter(src) {}

// The graph is freed first; then the source parameter and every step each give back the one
// reference this graph holds.
ASFilterGraph::~ASFilterGraph()
{
    dropGraph();
    if (m_srcParameter)
        m_srcParameter->release();
    clearFilter();
}

void ASFilterGraph::addFilterWithParameter(ASFilterParameter* parameter)
{
    if (!parameter)
        return;
    // Each retain is matched by a release in deleteFilter, clearFilter or the destructor. The same
    // pointer added twice is held twice and appears twice in the chain.
    parameter->retain();
    m_parameters.push_back(parameter);
}

void ASFilterGraph::deleteFilter(ASFilterParameterType type)
{
    // stable_partition keeps the surviving steps in chain order and moves the matching ones to the
    // tail, which is released and then erased. An absent type removes nothing.
    auto removed = std::stable_partition(m_parameters.begin(), m_parameters.end(),
                                         [type](const ASFilterParameter* p) { return p->type() != type; });
    for (auto it = removed; it != m_parameters.end(); ++it)
        (*it)->release();
    m_parameters.erase(removed, m_parameters.end());
}

void ASFilterGraph::clearFilter()
{
    for (ASFilterParameter* parameter : m_parameters)
        parameter->release();
    m_parameters.clear();
}

bool ASFilterGraph::hasAddFilter(ASFilterParameterType type) const
{
    return std::any_of(m_parameters.begin(), m_parameters.end(),
                       [type](const ASFilterParameter* p) { return p->type() == type; });
}

int ASFilterGraph::numberOfFilters() const
{
    return static_cast<int>(m_parameters.size());
}

std::string ASFilterGraph::chainDescription() const
{
    std::string chain;
    // Example: a crop step then hflip give "crop=100:50:0:0,hflip". An empty result makes
    // linkChain fall back to null or anull.
    for (const ASFilterParameter* parameter : m_parameters) {
        const char* args = parameter->args();
        // A step without a filter (a pan without layout) would leave ",,".
        if (!args || !*args)
            continue;
        if (!chain.empty())
            chain += ',';
        chain += args;
    }
    return chain;
}

void ASFilterGraph::dropGraph()
{
    // Freeing the graph also frees its filter contexts, so the raw pointers are cleared with it
    // and valid() turns false.
    m_graph.reset();
    m_srcCtx = nullptr;
    m_sinkCtx = nullptr;
}

bool ASFilterGraph::createEnds()
{
    const bool audio = isAudio(m_srcParameter);
    // The source parameter's option string configures the buffer or abuffer source.
    const char* args = m_srcParameter ? m_srcParameter->parameter() : "";
    if (!m_srcParameter
        || avfilter_graph_create_filter(&m_srcCtx, avfilter_get_by_name(audio ? "abuffer" : "buffer"), "in", args,
                                        nullptr, m_graph.get())
               < 0) {
        av_log(nullptr, AV_LOG_ERROR, "Cannot create buffer source\n");
        return false;
    }
    // The source gets its own reference to the hardware device so hardware frames can enter. The
    // context owns the reference that av_buffer_ref adds.
    if (m_srcParameter->hwAccelCtx())
        m_srcCtx->hw_device_ctx = av_buffer_ref(m_srcParameter->hwAccelCtx());

    if (avfilter_graph_create_filter(&m_sinkCtx, avfilter_get_by_name(audio ? "abuffersink" : "buffersink"), "out",
                                     nullptr, nullptr, m_graph.get())
        < 0) {
        av_log(nullptr, AV_LOG_ERROR, "Cannot create  buffer sink\n");
        return false;
    }
    return true;
}

bool ASFilterGraph::linkChain()
{
    // "in" names the source's output and "out" the sink's input, the same labels an overlay step
    // writes into its own string.
    InOutPtr outputs(avfilter_inout_alloc());
    InOutPtr inputs(avfilter_inout_alloc());
    // Preset so that a failed allocation reports ENOMEM.
    m_lastError = AVERROR(ENOMEM);
    if (!outputs || !inputs)
        return false;
    outputs->name = av_strdup("in");
    outputs->filter_ctx = m_srcCtx;
    outputs->pad_idx = 0;
    inputs->name = av_strdup("out");
    inputs->filter_ctx = m_sinkCtx;
    inputs->pad_idx = 0;

    const std::string chain = m_description.empty() ? (isAudio(m_srcParameter) ? "anull" : "null") : m_description;
    // The parser may replace or free the lists, so ownership is let go for the call and the
    // pointers it leaves are taken back to be freed.
    AVFilterInOut* in = inputs.release();
    AVFilterInOut* out = outputs.release();
    m_lastError = avfilter_graph_parse_ptr(m_graph.get(), chain.c_str(), &in, &out, nullptr);
    inputs.reset(in);
    outputs.reset(out);
    if (m_lastError < 0) {
        ASLog::output("filter", nullptr, "avfilter_graph_parse_ptr err!\n");
        return false;
    }
    // Configuring negotiates formats and links. Its negative result stays in m_lastError.
    m_lastError = avfilter_graph_config(m_graph.get(), nullptr);
    if (m_lastError < 0) {
        ASLog::output("filter", nullptr, "avfilter_graph_config err!\n");
        return false;
    }
    return true;
}

bool ASFilterGraph::configGraph()
{
    dropGraph();
    m_graph.reset(avfilter_graph_alloc());
    m_lastError = AVERROR(ENOMEM);
    if (!m_graph)
        return false;
    // The chain is recorded before building, so description() shows the chain that was tried even
    // when configuration fails.
    m_description = chainDescription();
    // createEnds does not set m_lastError, so a failure to make the source or the sink reports
    // EINVAL. linkChain overwrites the value with FFmpeg's own code.
    m_lastError = AVERROR(EINVAL);
    if (!createEnds() || !linkChain()) {
        dropGraph();
        return false;
    }
    return true;
}

bool ASFilterGraph::sendFrame(ASFrame* frame)
{
    // m_srcCtx is null whenever no graph is configured, so this one check covers an unconfigured
    // or failed graph.
    if (!m_srcCtx) {
        ASLog::error("filter", nullptr, "Error audio buffer src context.\n");
        return false;
    }
    // A wrapper without an AVFrame is refused, while a null frame is passed on as null to flush
    // the graph.
    if (frame && !frame->frame())
        return false;
    // av_buffersrc_add_frame takes the frame's data reference and resets the AVFrame, which is why
    // the caller's frame is left empty.
    if (av_buffersrc_add_frame(m_srcCtx, frame ? frame->frame() : nullptr) < 0) {
        av_log(nullptr, AV_LOG_ERROR, "Error while feeding the audio filtergraph\n");
        return false;
    }
    return true;
}

ASFrame* ASFilterGraph::receiveFrame()
{
    if (!valid())
        return nullptr;
    AVFramePtr filtered(av_frame_alloc());
    // Both "nothing ready yet" and end of stream after a flush come back as a negative code here,
    // and both give null.
    if (!filtered || av_buffersink_get_frame(m_sinkCtx, filtered.get()) < 0)
        return nullptr;

    // Frames enter with pts in the description's time base, which the buffer
    // source reads as its own (1/sample rate for audio); bringing the result
    // back to the source's scale undoes any time base change in the chain.
    const AVRational sourceTimeBase = m_srcCtx->outputs[0]->time_base;
    // Example: a source at 1/44100 and a chain resampling to 48000 give a pts of 48000 at 1/48000,
    // which becomes 44100 at 1/44100.
    if (filtered->pts != AV_NOPTS_VALUE)
        filtered->pts = av_rescale_q(filtered->pts, av_buffersink_get_time_base(m_sinkCtx), sourceTimeBase);
    const AVRational label = labelTimeBase(m_srcParameter, sourceTimeBase);

    ASFrame* result = nullptr;
    // Ownership of the filtered AVFrame moves into the new wrapper, and the label is set right
    // after.
    if (isAudio(m_srcParameter))
        result = new ASAudioFrame(filtered.release(), nullptr);
    else
        result = new ASVideoFrame(filtered.release(), nullptr);
    result->setTimeBase(label.num, label.den);
    return result;
}

bool ASFilterGraph::checkSrc(const ASVideoDescription* des) const
{
    // Compares pointers, so an equal but separate description object does not match.
    return des && m_srcParameter && m_srcParameter->videoDes() == des;
}

bool ASFilterGraph::checkSrcWidthHeight(const ASVideoDescription* des) const
{
    const ASVideoDescription* src = m_srcParameter ? m_srcParameter->videoDes() : nullptr;
    // Only width, height and pixel format are compared; time base and other fields are ignored.
    return des && src && des->getWidth() == src->getWidth() && des->getHeight() == src->getHeight()
        && des->format() == src->format();
}

bool ASFilterGraph::valid() const
{
    return m_graph && m_srcCtx && m_sinkCtx;
}
