#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ASFilterParameterType.h"
#include "ASObject.h"

class ASBufferSrcParameter;
class ASFilterParameter;
class ASFrame;
class ASVideoDescription;
struct AVFilterContext;
struct AVFilterGraph;

// A linear libavfilter chain over frames of one kind: a buffer source made
// from an ASBufferSrcParameter, the steps' filter strings joined with ",",
// and a buffer sink. Create with new, free with release(). Used by one
// thread at a time.
//
// Callers reconfigure (configGraph) after every change of the chain or of a
// step's values. A graph whose configuration failed is not valid() until the
// next successful configGraph.
class ASFilterGraph : public ASObject {
public:
    // Takes over the caller's reference to `src` (released with the graph).
    explicit ASFilterGraph(const ASBufferSrcParameter* src);
    ~ASFilterGraph() override;
    ASFilterGraph(const ASFilterGraph&) = delete;
    ASFilterGraph& operator=(const ASFilterGraph&) = delete;

    // Retains `parameter` and appends it to the chain.
    void addFilterWithParameter(ASFilterParameter* parameter);
    // Removes (and releases) every step of `type`.
    void deleteFilter(ASFilterParameterType type);
    // Removes (and releases) every step.
    void clearFilter();
    bool hasAddFilter(ASFilterParameterType type) const;
    int numberOfFilters() const;

    // Builds the FFmpeg graph from the current chain. An empty chain passes
    // frames through unchanged.
    bool configGraph();
    // The negative FFmpeg error of the last configGraph that failed (what
    // parsing or configuring the chain returned); 0 after one that worked.
    int lastError() const { return m_lastError; }

    // Moves the frame's data into the graph: the frame's AVFrame is left
    // empty and its picture or samples must not be used afterwards. A null
    // frame marks the end of the input, so the graph hands out what it
    // still holds.
    bool sendFrame(ASFrame* frame);
    // The next filtered frame: a new ASVideoFrame or ASAudioFrame (caller
    // releases) labelled with the source description's time base, its pts
    // expressed in that time base. Null when none is ready.
    ASFrame* receiveFrame();

    // Whether `des` is the very description object of the source parameter.
    bool checkSrc(const ASVideoDescription* des) const;
    // Whether width, height and pixel format equal the source's.
    bool checkSrcWidthHeight(const ASVideoDescription* des) const;

    // Borrowed.
    const ASBufferSrcParameter* srcParameter() const { return m_srcParameter; }
    // The joined chain of the last configGraph. Borrowed.
    const char* description() const { return m_description.c_str(); }
    // Graph, buffer source and buffer sink all exist.
    bool valid() const;

private:
    struct GraphDeleter {
        void operator()(AVFilterGraph* graph) const;
    };

    std::string chainDescription() const;
    bool createEnds();
    bool linkChain();
    void dropGraph();

    std::vector<ASFilterParameter*> m_parameters;
    std::unique_ptr<AVFilterGraph, GraphDeleter> m_graph;
    AVFilterContext* m_sinkCtx = nullptr;
    AVFilterContext* m_srcCtx = nullptr;
    const ASBufferSrcParameter* m_srcParameter = nullptr;
    std::string m_description;
    int m_lastError = 0;
};
