/*
 * Converts audio frames into raw sample bytes in a target format. A frame whose stream already
 * matches the target is copied straight out. Any other frame goes through an ASResampleFilterGraph
 * that is kept between calls and rebuilt when checkInputOutput rejects the current input, target
 * or gain. The bytes are gathered in a vector and handed out in an av_malloc buffer, which
 * freePacketBytes releases.
 */
#include "ASAudioFrameToolQT.h"

#include <cstring>
#include <vector>

#include "ASAudioDescription.h"
#include "ASAudioFrame.h"
#include "ASResampleFilterGraph.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/mem.h>
#include <libavutil/samplefmt.h>
}

namespace {

// Appends the samples of `frame`: packed formats as their one plane,
// planar ones plane after plane, so every channel is copied and no plane is
// read past its end.
void appendSamples(const AVFrame* frame, std::vector<uint8_t>& bytes)
{
    const auto format = static_cast<AVSampleFormat>(frame->format);
    const int channels = frame->ch_layout.nb_channels;
    if (frame->nb_samples <= 0 || channels <= 0)
        return;
    const int planes = av_sample_fmt_is_planar(format) ? channels : 1;
    // For example, planar float stereo with 1024 samples gives 2 planes of 4096 bytes each, and
    // packed S16 stereo gives 1 plane of 1024 x 2 x 2 = 4096 bytes.
    const int planeSize
        = frame->nb_samples * av_get_bytes_per_sample(format) * (av_sample_fmt_is_planar(format) ? 1 : channels);
    for (int plane = 0; plane < planes; ++plane) {
        const uint8_t* data = frame->extended_data[plane];
        bytes.insert(bytes.end(), data, data + planeSize);
    }
}

void* handOut(const std::vector<uint8_t>& bytes, long* outSize)
{
    if (bytes.empty()) {
        if (outSize)
            *outSize = 0;
        return nullptr;
    }
    // The buffer comes from av_malloc, so it has to go back through freePacketBytes, which calls
    // av_free.
    void* buffer = av_malloc(bytes.size());
    if (!buffer) {
        if (outSize)
            *outSize = 0;
        return nullptr;
    }
    std::memcpy(buffer, bytes.data(), bytes.size());
    if (outSize)
        *outSize = static_cast<long>(bytes.size());
    return buffer;
}

} // namespace

ASAudioFrameToolQT::ASAudioFrameToolQT(const ASAudioDescription* out)
{
    if (out) {
        m_outDes = new ASAudioDescription(*out);
    } else {
        m_outDes = new ASAudioDescription();
        m_outDes->setFormat(AV_SAMPLE_FMT_S16);
        m_outDes->setSampleRate(44100);
        m_outDes->setChannel(2);
    }
}

ASAudioFrameToolQT::~ASAudioFrameToolQT()
{
    if (m_graph)
        m_graph->release();
    // The constructor always sets m_outDes, so it is released without a check.
    m_outDes->release();
}

void* ASAudioFrameToolQT::convertFrameToPacketBytes(const ASAudioFrame* frame, long* outSize, int option,
                                                    const ASAudioDescription* out)
{
    if (outSize)
        *outSize = 0;
    const ASAudioDescription* target = out ? out : m_outDes;
    if (!frame || !frame->frame() || !frame->getAudioDes())
        return nullptr;
    const ASAudioDescription& input = *frame->getAudioDes();

    std::vector<uint8_t> bytes;
    // Matching layout, format, rate and channel count skip the graph and copy the samples as they
    // are, even when the option lists differ.
    if (input == *target) {
        appendSamples(frame->frame(), bytes);
        return handOut(bytes, outSize);
    }

    // A graph built for a different input, target or gain is dropped here and rebuilt below.
    if (m_graph && !m_graph->checkInputOutput(input, *target, option)) {
        m_graph->release();
        m_graph = nullptr;
    }
    if (!m_graph)
        m_graph = new ASResampleFilterGraph(input, *target, option);

    // The graph takes the samples of what it is sent; send a copy sharing
    // the buffers so the caller's frame stays whole.
    ASAudioFrame* copy = new ASAudioFrame(*frame);
    // A nonzero result means the frame was accepted; on failure the graph is dropped, so the next
    // call builds a new one.
    const bool sent = m_graph->sendFrame(copy) != 0;
    copy->release();
    if (!sent) {
        m_graph->release();
        m_graph = nullptr;
        return nullptr;
    }
    // Drains every frame the graph has ready. If it holds everything back, the call returns null
    // with size 0 even though the send worked.
    while (ASAudioFrame* converted = m_graph->receiveFrame()) {
        appendSamples(converted->frame(), bytes);
        converted->release();
    }
    return handOut(bytes, outSize);
}

void ASAudioFrameToolQT::freePacketBytes(void* bytes)
{
    // Pairs with the av_malloc in handOut; av_free does nothing when given null.
    av_free(bytes);
}
