#include "ASAFormatParameter.h"

#include <string>

#include "ASChannelLayoutName.h"

extern "C" {
#include <libavutil/samplefmt.h>
}

ASAFormatParameter::ASAFormatParameter(int sampleFormat, int sampleRate, int64_t channelLayout)
    : ASFilterParameter("format", ASFilterParameterTypeAFormat), m_sampleFormat(sampleFormat),
      m_sampleRate(sampleRate), m_channelLayout(channelLayout)
{
}

const char* ASAFormatParameter::args() const
{
    const char* formatName = av_get_sample_fmt_name(static_cast<AVSampleFormat>(m_sampleFormat));
    const std::string layoutName = ASChannelLayoutName(static_cast<uint64_t>(m_channelLayout));
    return formatArgs("aformat=sample_fmts=%s:channel_layouts=%s:sample_rates=%d", formatName ? formatName : "",
                      layoutName.c_str(), m_sampleRate);
}
