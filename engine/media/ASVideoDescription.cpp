/*
 * Implements the video stream description. It can be built as a default, from an FFmpeg frame or
 * from a codec context, and it compares by size, format and aspect. When its own width, height or
 * time base is unset, it falls back to the selected resolution or frame-rate option. The two
 * OptionList members reject duplicates using the comparers defined here, and the select indices
 * pick entries from them. Storage writes the codec, the aspect and three option lists in one
 * section and reads them back in the same order, leaving size, format and time base unchanged.
 */
#include "ASVideoDescription.h"

#include <cstring>

#include "ASStorage.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

namespace {

const char* const kClassName = "ASVideoDescription";

// Only the first 10 characters are compared, so "1920x1080 (Full HD)" and "1920x1080 HD" count as
// the same option.
bool sameResolution(const ASResolutionDescription& a, const ASResolutionDescription& b)
{
    // Presets tell sizes apart by their label ("1280x720(16:9 720p)").
    return std::strncmp(a.description(), b.description(), 10) == 0;
}

bool sameFrameRate(const ASFrameRateDescription& a, const ASFrameRateDescription& b)
{
    return a.num() == b.num() && a.den() == b.den();
}

float aspectValue(int num, int den)
{
    // Zero in either part means square pixels, so 0/0 and 1/1 compare equal in operator==.
    if (num == 0 || den == 0)
        return 1.0f;
    return static_cast<float>(num) / static_cast<float>(den);
}

} // namespace

ASVideoDescription::ASVideoDescription()
{
    // Both FFmpeg constructors delegate here first, so a null argument leaves these defaults.
    setCodecID(ASCodecIDH264);
    setFormat(AV_PIX_FMT_YUV420P);
}

ASVideoDescription::ASVideoDescription(const AVFrame* frame, const AVRational* timeBase)
    : ASVideoDescription()
{
    if (!frame)
        return;
    // A frame carries no codec, so the identifier becomes 0.
    setCodecID(ASCodecID(0));
    m_width = frame->width;
    m_height = frame->height;
    setFormat(frame->format);
    m_sampleAspectRatioNum = frame->sample_aspect_ratio.num;
    m_sampleAspectRatioDen = frame->sample_aspect_ratio.den;
    if (timeBase) {
        setTimeBaseNum(timeBase->num);
        setTimeBaseDen(timeBase->den);
    }
}

ASVideoDescription::ASVideoDescription(const AVCodecContext* context)
    : ASVideoDescription()
{
    if (!context)
        return;
    setCodecID(codecIDFromAVCodecID(context->codec_id));
    m_width = context->width;
    m_height = context->height;
    setFormat(context->pix_fmt);
    setTimeBaseNum(context->time_base.num);
    setTimeBaseDen(context->time_base.den);
    setBitRate(static_cast<int>(context->bit_rate));
    m_sampleAspectRatioNum = context->sample_aspect_ratio.num;
    m_sampleAspectRatioDen = context->sample_aspect_ratio.den;
}

ASVideoDescription::ASVideoDescription(const ASVideoDescription& other) = default;

ASVideoDescription& ASVideoDescription::operator=(const ASVideoDescription& other)
{
    // Self-assignment returns early. Otherwise the base part is copied first, then both option
    // lists and every video field, including the select indices.
    if (this == &other)
        return *this;
    ASFrameDescription::operator=(other);
    m_resolutions = other.m_resolutions;
    m_frameRates = other.m_frameRates;
    m_width = other.m_width;
    m_height = other.m_height;
    m_sampleAspectRatioNum = other.m_sampleAspectRatioNum;
    m_sampleAspectRatioDen = other.m_sampleAspectRatioDen;
    m_framerateSelectIdx = other.m_framerateSelectIdx;
    m_resolutionSelectIdx = other.m_resolutionSelectIdx;
    return *this;
}

ASVideoDescription::~ASVideoDescription() = default;

bool ASVideoDescription::operator==(const ASVideoDescription& other) const
{
    // The aspect is compared as floats, so 2/1 and 4/2 are equal. Codec, time base and option
    // lists take no part in the comparison.
    return m_width == other.m_width && m_height == other.m_height && format() == other.format()
        && aspectValue(m_sampleAspectRatioNum, m_sampleAspectRatioDen)
        == aspectValue(other.m_sampleAspectRatioNum, other.m_sampleAspectRatioDen);
}

int ASVideoDescription::getWidth() const
{
    // A stream that really is 320 wide also falls through to the selected option. With no option
    // at that index, 320 itself is returned.
    if (m_width != kUnsetWidth)
        return m_width;
    const ASResolutionDescription* selected = m_resolutions.at(m_resolutionSelectIdx);
    return selected ? static_cast<int>(selected->width()) : kUnsetWidth;
}

int ASVideoDescription::getHeight() const
{
    if (m_height != kUnsetHeight)
        return m_height;
    const ASResolutionDescription* selected = m_resolutions.at(m_resolutionSelectIdx);
    return selected ? static_cast<int>(selected->height()) : kUnsetHeight;
}

int ASVideoDescription::displayWidth() const
{
    const int num = m_sampleAspectRatioNum;
    const int den = m_sampleAspectRatioDen;
    if (num == 0 || den == 0 || num == den)
        return m_width;
    // Only the width is stretched, computed in 64 bits; e.g. width 720 with aspect 32/27 gives
    // 23040 / 27 = 853.
    return static_cast<int>(static_cast<int64_t>(m_width) * num / den);
}

int ASVideoDescription::displayHeight() const
{
    return m_height;
}

int ASVideoDescription::timeBaseNum() const
{
    // Numerator and denominator fall back separately, each only when its own stored value is 0.
    if (ASFrameDescription::timeBaseNum() != 0)
        return ASFrameDescription::timeBaseNum();
    const ASFrameRateDescription* selected = m_frameRates.at(m_framerateSelectIdx);
    return selected ? static_cast<int>(selected->num()) : 0;
}

int ASVideoDescription::timeBaseDen() const
{
    if (ASFrameDescription::timeBaseDen() != 0)
        return ASFrameDescription::timeBaseDen();
    const ASFrameRateDescription* selected = m_frameRates.at(m_framerateSelectIdx);
    return selected ? static_cast<int>(selected->den()) : 0;
}

void ASVideoDescription::addResolution(const ASResolutionDescription& entry)
{
    // The entry is passed with sameResolution as the duplicate test.
    m_resolutions.add(&entry, sameResolution);
}

void ASVideoDescription::removeResolutionWith(int index)
{
    m_resolutions.remove(index);
}

void ASVideoDescription::moveResolution(int from, int to)
{
    m_resolutions.moveBefore(from, to);
}

ASResolutionDescription* ASVideoDescription::getResolutionWith(int index) const
{
    return m_resolutions.at(index);
}

int ASVideoDescription::getResolutionMaxNum() const
{
    return m_resolutions.count();
}

void ASVideoDescription::addFramerateList(const ASFrameRateDescription* entry)
{
    // The entry is passed with sameFrameRate as the duplicate test, so options compare by exact
    // num and den.
    m_frameRates.add(entry, sameFrameRate);
}

void ASVideoDescription::removeFramerateListWith(int index)
{
    m_frameRates.remove(index);
}

void ASVideoDescription::moveFramerate(int a, int b)
{
    m_frameRates.swap(a, b);
}

ASFrameRateDescription* ASVideoDescription::getFramerateListWith(int index) const
{
    return m_frameRates.at(index);
}

int ASVideoDescription::getFramerateListMaxNum() const
{
    return m_frameRates.count();
}

bool ASVideoDescription::readFromStorage(ASStorage* storage, int index)
{
    const std::string section = sectionName(kClassName, index);
    // A null storage or a missing section returns false before any field changes.
    if (!storage || !storage->startReadSection(section.c_str()))
        return false;
    // Integers come back as their low 32 bits; an absent key reads as -1.
    setCodecID(ASCodecID(static_cast<int32_t>(storage->readIntForKey("m_codecID"))));
    m_sampleAspectRatioNum = static_cast<int32_t>(storage->readIntForKey("m_sampleAspectRatioNum"));
    m_sampleAspectRatioDen = static_cast<int32_t>(storage->readIntForKey("m_sampleAspectRatioDen"));
    // Options are read in the order writeToStorage writes them: resolutions, bit rates, frame
    // rates.
    m_resolutions.readAll(storage);
    bitRateOptions().readAll(storage);
    m_frameRates.readAll(storage);
    // The indices reset to 0, pointing at the first option whatever was selected before.
    m_framerateSelectIdx = 0;
    m_resolutionSelectIdx = 0;
    setBitRateSelectIdx(0);
    storage->endReadSection(section.c_str());
    return true;
}

void ASVideoDescription::writeToStorage(ASStorage* storage, int index)
{
    if (!storage)
        return;
    const std::string section = sectionName(kClassName, index);
    storage->startSection(section.c_str());
    // Signed values widen to 64 bits first, so negatives keep their bit pattern; e.g. -1 is
    // written as all ones and reads back as -1 from its low 32 bits.
    storage->writeIntForKey("m_codecID", static_cast<uint64_t>(static_cast<int64_t>(codecID())));
    storage->writeIntForKey("m_sampleAspectRatioNum", static_cast<uint64_t>(static_cast<int64_t>(m_sampleAspectRatioNum)));
    storage->writeIntForKey("m_sampleAspectRatioDen", static_cast<uint64_t>(static_cast<int64_t>(m_sampleAspectRatioDen)));
    m_resolutions.writeAll(storage);
    bitRateOptions().writeAll(storage);
    m_frameRates.writeAll(storage);
    storage->endSection(section.c_str());
}
