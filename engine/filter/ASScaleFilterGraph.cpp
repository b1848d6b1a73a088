/*
 * Fits pictures into an output size by a scale step to a computed inner size followed by a pad
 * step that centres them on the output canvas. computeLetterbox does the arithmetic from both
 * descriptions' sizes and sample aspects. setUpFilters must run before frames flow: until then
 * there is no graph, so sendFrame returns 0 and receiveFrame returns null. Calling setUpFilters
 * again replaces the graph.
 */
#include "ASScaleFilterGraph.h"

#include <algorithm>

#include "ASBufferSrcParameter.h"
#include "ASFilterGraph.h"
#include "ASPadParameter.h"
#include "ASScaleParameter.h"
#include "ASVideoDescription.h"
#include "ASVideoFrame.h"

namespace {

// Square pixels when the ratio is unknown (a zero term) or 1:1.
float inputAspect(const ASVideoDescription& des)
{
    const int num = des.sampleAspectRatioNum();
    const int den = des.sampleAspectRatioDen();
    if (num == 0 || den == 0 || num == den)
        return 1.0f;
    return static_cast<float>(num) / static_cast<float>(den);
}

float outputAspect(const ASVideoDescription& des)
{
    const int num = des.sampleAspectRatioNum();
    const int den = des.sampleAspectRatioDen();
    if (num == 0 || den == 0)
        return 1.0f;
    return static_cast<float>(num) / static_cast<float>(den);
}

} // namespace

ASScaleFilterGraph::ASScaleFilterGraph(const ASVideoDescription& input, const ASVideoDescription& output, bool flag)
    : m_outputDes(new ASVideoDescription(output)), m_inputDes(new ASVideoDescription(input)), m_flag(flag)
{
}

ASScaleFilterGraph::ASScaleFilterGraph(const ASBufferSrcParameter* source, const ASVideoDescription& output)
    : m_outputDes(new ASVideoDescription(output))
{
    const ASVideoDescription* input = source ? source->videoDes() : nullptr;
    // Without a source or its video description, the input falls back to a default-constructed
    // description.
    m_inputDes = input ? new ASVideoDescription(*input) : new ASVideoDescription();
}

ASScaleFilterGraph::~ASScaleFilterGraph()
{
    if (m_graph)
        m_graph->release();
    m_outputDes->release();
    m_inputDes->release();
}

ASScaleFilterGraph::Letterbox ASScaleFilterGraph::computeLetterbox(const ASVideoDescription& input,
                                                                   const ASVideoDescription& output)
{
    const int inWidth = input.getWidth();
    const int inHeight = input.getHeight();
    const int outWidth = output.getWidth();
    const int outHeight = output.getHeight();
    const float inAR = inputAspect(input);
    const float outAR = outputAspect(output);

    // The default is the whole output with no bars; it is returned unchanged when any size is not
    // positive.
    Letterbox box{outWidth, outHeight, 0, 0};
    if (inWidth <= 0 || inHeight <= 0 || outWidth <= 0 || outHeight <= 0)
        return box;

    // Compares display aspects, the sample aspect times width over height, to choose between bars
    // left and right or bars top and bottom.
    const bool needPadWidth = inAR * (static_cast<float>(inWidth) / static_cast<float>(inHeight))
        <= outAR * (static_cast<float>(outWidth) / static_cast<float>(outHeight));
    if (needPadWidth) {
        // Done in 64 bits so the product of two int sizes cannot overflow. Example: 1080x1920 into
        // 1920x1080, square pixels: w0 = 1080*1080/1920 = 607, so the picture is 607 wide with
        // padX = (1920-607)/2 = 656.
        const int64_t w0 = int64_t(outHeight) * inWidth / inHeight;
        box.scaledHeight = outHeight;
        // Corrects the width by the input sample aspect over the output sample aspect.
        box.scaledWidth = static_cast<int>(inAR * static_cast<float>(w0) / outAR);
        box.scaledWidth = std::clamp(box.scaledWidth, 1, outWidth);
        box.padX = (outWidth - box.scaledWidth) / 2;
    } else {
        // Example: 1920x1080 into 1080x1080, square pixels: h0 = 1080*1080/1920 = 607, so the
        // picture is 607 high with padY = (1080-607)/2 = 236.
        const int64_t h0 = int64_t(outWidth) * inHeight / inWidth;
        box.scaledWidth = outWidth;
        box.scaledHeight = static_cast<int>(outAR * (static_cast<float>(h0) / inAR));
        box.scaledHeight = std::clamp(box.scaledHeight, 1, outHeight);
        box.padY = (outHeight - box.scaledHeight) / 2;
    }
    return box;
}

bool ASScaleFilterGraph::setUpFilters(const ASBufferSrcParameter* source)
{
    // Any earlier graph is released first, so a second call rebuilds from scratch.
    if (m_graph) {
        m_graph->release();
        m_graph = nullptr;
    }
    // Retained so that, as with a source made here, the graph is handed a reference of its own and
    // the caller keeps theirs.
    if (source)
        source->retain();
    else
        source = new ASBufferSrcParameter(m_inputDes, nullptr);
    // The graph exists before the size check, so a false return for a bad size still leaves a
    // graph, one without scale or pad steps.
    m_graph = new ASFilterGraph(source);

    if (m_inputDes->getWidth() <= 0 || m_inputDes->getHeight() <= 0 || m_outputDes->getWidth() <= 0
        || m_outputDes->getHeight() <= 0)
        return false;

    const Letterbox box = computeLetterbox(*m_inputDes, *m_outputDes);
    ASScaleParameter* scale = new ASScaleParameter(box.scaledWidth, box.scaledHeight, m_outputDes->format());
    ASPadParameter* pad = new ASPadParameter(m_outputDes->getWidth(), m_outputDes->getHeight(), box.padX, box.padY);
    // Scale must come before pad: the pad step centres the picture at its fitted size on the full
    // output canvas.
    m_graph->addFilterWithParameter(scale);
    m_graph->addFilterWithParameter(pad);
    scale->release();
    pad->release();
    return m_graph->configGraph();
}

bool ASScaleFilterGraph::checkInputOutput(const ASVideoDescription& input, const ASVideoDescription& output) const
{
    return input == *m_inputDes && output == *m_outputDes;
}

int ASScaleFilterGraph::sendFrame(ASVideoFrame* frame)
{
    // Guards against both a graph never set up and one that failed to configure.
    if (!m_graph || !m_graph->valid())
        return 0;
    return m_graph->sendFrame(frame) ? 1 : 0;
}

ASVideoFrame* ASScaleFilterGraph::receiveFrame()
{
    if (!m_graph)
        return nullptr;
    return static_cast<ASVideoFrame*>(m_graph->receiveFrame());
}
