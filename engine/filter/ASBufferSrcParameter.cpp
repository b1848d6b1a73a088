#include "ASBufferSrcParameter.h"

#include <cstdio>

#include "ASAudioDescription.h"
#include "ASChannelLayoutName.h"
#include "ASTimebase.h"
#include "ASVideoDescription.h"

extern "C" {
#include <libavutil/buffer.h>
#include <libavutil/samplefmt.h>
}

ASBufferSrcParameter::ASBufferSrcParameter() = default;

ASBufferSrcParameter::ASBufferSrcParameter(const ASVideoDescription* videoDes, const ASAudioDescription* audioDes)
{
    setVideoDes(videoDes);
    setAudioDes(audioDes);
}

ASBufferSrcParameter::~ASBufferSrcParameter()
{
    if (m_videoDes)
        m_videoDes->release();
    if (m_audioDes)
        m_audioDes->release();
    av_buffer_unref(&m_hwAccelCtx);
}

void ASBufferSrcParameter::setVideoDes(const ASVideoDescription* videoDes)
{
    ASVideoDescription* copy = videoDes ? new ASVideoDescription(*videoDes) : nullptr;
    if (m_videoDes)
        m_videoDes->release();
    m_videoDes = copy;
}

void ASBufferSrcParameter::setAudioDes(const ASAudioDescription* audioDes)
{
    ASAudioDescription* copy = audioDes ? new ASAudioDescription(*audioDes) : nullptr;
    if (m_audioDes)
        m_audioDes->release();
    m_audioDes = copy;
}

void ASBufferSrcParameter::setHwAccelCtx(AVBufferRef* context)
{
    av_buffer_unref(&m_hwAccelCtx);
    if (context && context->data)
        m_hwAccelCtx = av_buffer_ref(context);
}

ASFilterType ASBufferSrcParameter::type() const
{
    return m_videoDes ? ASFilterTypeVideo : ASFilterTypeAudio;
}

const char* ASBufferSrcParameter::parameter() const
{
    char text[512] = {};
    if (m_videoDes) {
        int tbNum = m_videoDes->timeBaseNum();
        int tbDen = m_videoDes->timeBaseDen();
        if (tbNum <= 0 || tbDen <= 0) {
            tbNum = 1;
            tbDen = static_cast<int>(ASTimebase);
        }
        int aspectNum = m_videoDes->sampleAspectRatioNum();
        int aspectDen = m_videoDes->sampleAspectRatioDen();
        if (aspectDen == 0) {
            aspectNum = 0;
            aspectDen = 1;
        }
        std::snprintf(text, sizeof(text), "video_size=%dx%d:pix_fmt=%d:time_base=%d/%d:pixel_aspect=%d/%d",
                      m_videoDes->getWidth(), m_videoDes->getHeight(), m_videoDes->format(), tbNum, tbDen,
                      aspectNum, aspectDen);
    } else if (m_audioDes) {
        const char* formatName = av_get_sample_fmt_name(static_cast<AVSampleFormat>(m_audioDes->format()));
        const std::string layout = ASChannelLayoutName(static_cast<uint64_t>(m_audioDes->channelLayout()),
                                                       m_audioDes->channel());
        std::snprintf(text, sizeof(text), "sample_rate=%d:sample_fmt=%s:channel_layout=%s",
                      m_audioDes->sampleRate(), formatName ? formatName : "", layout.c_str());
    }
    m_parameterBuffer = text;
    return m_parameterBuffer.c_str();
}
