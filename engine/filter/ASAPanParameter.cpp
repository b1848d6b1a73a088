#include "ASAPanParameter.h"

#include "ASChannelLayoutName.h"

ASAPanParameter::ASAPanParameter() : ASFilterParameter("pan", ASFilterParameterTypePan) {}

void ASAPanParameter::SetLayout(int64_t channelLayout)
{
    m_layout = channelLayout;
}

void ASAPanParameter::AddChannelMaps(const std::string& channelMap)
{
    m_channelMaps.push_back(channelMap);
}

void ASAPanParameter::ClearChannelMaps()
{
    m_channelMaps.clear();
}

const char* ASAPanParameter::args() const
{
    if (m_layout == 0)
        return formatArgs("%s", "");
    std::string text = "pan=" + ASChannelLayoutName(static_cast<uint64_t>(m_layout));
    for (const std::string& map : m_channelMaps)
        text += "|" + map;
    return formatArgs("%s", text.c_str());
}
