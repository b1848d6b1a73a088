/*
 * Implements a bit rate that falls back to the selected option, plus thin wrappers over the
 * bit-rate OptionList. The defaulted copy constructor and the hand-written assignment copy every
 * field. OptionList copies build new entries, so two descriptions never share options.
 */
#include "ASFrameDescription.h"

namespace {

// Only size() is compared, so a second option with the same rate but different text is dropped.
bool sameBitRate(const ASBitRateDescription& a, const ASBitRateDescription& b)
{
    return a.size() == b.size();
}

} // namespace

ASFrameDescription::ASFrameDescription() = default;

ASFrameDescription::ASFrameDescription(const ASFrameDescription& other) = default;

ASFrameDescription& ASFrameDescription::operator=(const ASFrameDescription& other)
{
    if (this == &other)
        return *this;
    ASObject::operator=(other);
    m_bitRates = other.m_bitRates;
    m_codecID = other.m_codecID;
    m_format = other.m_format;
    m_timeBaseNum = other.m_timeBaseNum;
    m_timeBaseDen = other.m_timeBaseDen;
    m_bitRate = other.m_bitRate;
    m_bitRateSelectIdx = other.m_bitRateSelectIdx;
    return *this;
}

ASFrameDescription::~ASFrameDescription() = default;

int ASFrameDescription::bitRate() const
{
    if (m_bitRate != 0)
        return m_bitRate;
    // Example: with m_bitRate 0, select index 1 and options of size 0 and 128000, the result is
    // 128000; an index off the list makes at() return null, giving 0.
    const ASBitRateDescription* selected = m_bitRates.at(m_bitRateSelectIdx);
    return selected ? static_cast<int>(selected->size()) : 0;
}

void ASFrameDescription::addBitrateList(const ASBitRateDescription* entry)
{
    m_bitRates.add(entry, sameBitRate);
}

void ASFrameDescription::removeBitrateListWith(int index)
{
    m_bitRates.remove(index);
}

void ASFrameDescription::moveBitrate(int a, int b)
{
    m_bitRates.swap(a, b);
}

ASBitRateDescription* ASFrameDescription::getBitrateListWith(int index) const
{
    return m_bitRates.at(index);
}

int ASFrameDescription::getBitrateListMaxNum() const
{
    return m_bitRates.count();
}
