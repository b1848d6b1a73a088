/*
 * Holds a subtitle file path and a stream index and writes them as the subtitles filter's
 * arguments, with the path in single quotes; updateParameter replaces both values, and a null path
 * becomes an empty one.
 */
#include "ASSubtitleParameter.h"

ASSubtitleParameter::ASSubtitleParameter(const char* subtitlePath, int streamIndex)
    : ASFilterParameter("subtitles", ASFilterParameterTypeSubtitle), m_streamIndex(0)
{
    updateParameter(subtitlePath, streamIndex);
}

void ASSubtitleParameter::updateParameter(const char* subtitlePath, int streamIndex)
{
    m_subtitlePath = subtitlePath ? std::string(subtitlePath) : std::string();
    m_streamIndex = streamIndex;
}

const char* ASSubtitleParameter::args() const
{
    return formatArgs("subtitles='%s':si=%d", m_subtitlePath.c_str(), m_streamIndex);
}
