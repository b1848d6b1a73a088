#include "ASGainContext.h"

#include "ASLog.h"

#include <cstdio>

#include "ASAudioDescription.h"
#include "ASAudioFrame.h"
#include "ASResampleFilterGraph.h"

ASGainContext::ASGainContext(const ASAudioDescription* description, int gainDb) : m_gainDb(gainDb)
{
    if (description)
        m_graph = new ASResampleFilterGraph(*description, *description, gainDb);
}

ASGainContext::~ASGainContext()
{
    if (m_graph)
        m_graph->release();
}

bool ASGainContext::checkGain(const ASAudioDescription* description, int gainDb) const
{
    return m_graph && description && m_graph->checkInputOutput(*description, *description, gainDb);
}

bool ASGainContext::applyGain(const ASAudioFrame* frame, ASAudioFrame** gained)
{
    if (!frame || !gained || m_gainDb == 0 || !checkGain(frame->getAudioDes(), m_gainDb))
        return false;
    // The graph takes the samples of what it is sent; a copy sharing the
    // buffers leaves the caller's frame whole should no gained frame come.
    ASAudioFrame* input = new ASAudioFrame(*frame);
    const bool sent = m_graph->sendFrame(input) != 0;
    input->release();
    if (!sent)
        return false;
    ASAudioFrame* result = m_graph->receiveFrame();
    if (!result) {
        ASLog::error("filter", nullptr, "Failed to get gain frame, need more frame.\n");
        return false;
    }
    *gained = result;
    return true;
}
