/*
 * Builds a filter graph that starts at a buffer source carrying the input description, adds a
 * volume step only when the gain is not zero, and ends with a format step to the output's sample
 * format, rate and channel layout. The constructor drops its own reference to each parameter once
 * it is added. sendFrame and receiveFrame forward to that graph, and checkInputOutput lets a
 * caller keep the graph while input, output and gain stay the same.
 */
#include "ASResampleFilterGraph.h"

#include "ASAFormatParameter.h"
#include "ASAVolumeDbParameter.h"
#include "ASAudioDescription.h"
#include "ASAudioFrame.h"
#include "ASBufferSrcParameter.h"
#include "ASFilterGraph.h"

ASResampleFilterGraph::ASResampleFilterGraph(const ASAudioDescription& input, const ASAudioDescription& output,
                                             int gainDb)
    : m_outputDes(new ASAudioDescription(output)), m_inputDes(new ASAudioDescription(input)), m_gainDb(gainDb)
{
    m_graph = new ASFilterGraph(new ASBufferSrcParameter(nullptr, m_inputDes));
    // With a gain of 0 the graph only converts the format.
    if (m_gainDb != 0) {
        ASAVolumeDbParameter* volume = new ASAVolumeDbParameter(m_gainDb);
        m_graph->addFilterWithParameter(volume);
        volume->release();
    }
    ASAFormatParameter* format
        = new ASAFormatParameter(m_outputDes->format(), m_outputDes->sampleRate(), m_outputDes->channelLayout());
    m_graph->addFilterWithParameter(format);
    format->release();
    // The result is not kept; valid() asks the graph each time instead.
    m_graph->configGraph();
}

ASResampleFilterGraph::~ASResampleFilterGraph()
{
    m_graph->release();
    m_outputDes->release();
    m_inputDes->release();
}

bool ASResampleFilterGraph::checkInputOutput(const ASAudioDescription& input, const ASAudioDescription& output,
                                             int gainDb) const
{
    return gainDb == m_gainDb && input == *m_inputDes && output == *m_outputDes;
}

int ASResampleFilterGraph::sendFrame(ASAudioFrame* frame)
{
    // A graph that did not configure is never fed.
    if (!valid())
        return 0;
    return m_graph->sendFrame(frame) ? 1 : 0;
}

ASAudioFrame* ASResampleFilterGraph::receiveFrame()
{
    return static_cast<ASAudioFrame*>(m_graph->receiveFrame());
}

bool ASResampleFilterGraph::valid() const
{
    return m_graph->valid();
}
