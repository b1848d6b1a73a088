/*
 * Builds audio stream descriptions from defaults, decoded frames or codec contexts, and reduces
 * every FFmpeg channel layout to a bit mask through maskOf. The stored rate, channel count and
 * mask are the values in use. The sample-rate and channel option lists feed them only when an
 * index is selected, which copies that option's value over the stored one. While no mask is
 * stored, channelLayout() and channelName() fall back to FFmpeg's default layout for the channel
 * count. Persistence covers the codec identifier and the three option lists, and reading sets
 * every selection back to the first option.
 */
#include "ASAudioDescription.h"

#include <string>

#include "ASStorage.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/samplefmt.h>
}

namespace {

const char* const kClassName = "ASAudioDescription";
constexpr int kChannelNameSize = 512;

// Two rate options count as duplicates when their size() values match, and addSamplerateList hands
// this test to the list.
bool sameSampleRate(const ASSampleRateDescription& a, const ASSampleRateDescription& b)
{
    return a.size() == b.size();
}

bool sameChannelLayout(const ASChannelDescription& a, const ASChannelDescription& b)
{
    return a.layout() == b.layout();
}

// FFmpeg's usual layout for a channel count as a mask; 0 when it has none.
int64_t defaultMask(int channels)
{
    // For a count FFmpeg has a standard layout for, av_channel_layout_default gives a native mask;
    // for any other count it gives an unspecified order, which the check below turns into 0.
    AVChannelLayout layout;
    av_channel_layout_default(&layout, channels);
    const int64_t mask = layout.order == AV_CHANNEL_ORDER_NATIVE ? static_cast<int64_t>(layout.u.mask) : 0;
    av_channel_layout_uninit(&layout);
    return mask;
}

// Our interfaces carry masks only. A custom order keeps the known channels it
// names; an unspecified order (or one naming no known channel) gets the
// default layout for its channel count.
int64_t maskOf(const AVChannelLayout& layout)
{
    if (layout.order == AV_CHANNEL_ORDER_NATIVE)
        return static_cast<int64_t>(layout.u.mask);
    if (layout.order != AV_CHANNEL_ORDER_UNSPEC) {
        // Keeps the bits of the native channels that the custom order names; for example, a custom
        // order listing front left and front right gives 3.
        const uint64_t subset = av_channel_layout_subset(&layout, UINT64_MAX);
        if (subset != 0)
            return static_cast<int64_t>(subset);
    }
    // Covers unspecified orders and custom orders with no known channel; for example, an
    // unspecified 2-channel layout becomes 3, and a count without an FFmpeg default becomes 0.
    return defaultMask(layout.nb_channels);
}

} // namespace

ASAudioDescription::ASAudioDescription()
{
    setCodecID(ASCodecIDAAC);
    setFormat(AV_SAMPLE_FMT_S16);
}

ASAudioDescription::ASAudioDescription(const AVFrame* frame, const AVRational* timeBase)
    : ASAudioDescription()
{
    if (!frame)
        return;
    // A description taken from a frame has no codec of its own, so the AAC default is cleared to
    // 0.
    setCodecID(ASCodecID(0));
    m_channel = frame->ch_layout.nb_channels;
    m_channelLayout = maskOf(frame->ch_layout);
    m_numOfSample = frame->nb_samples;
    setFormat(frame->format);
    m_sampleRate = frame->sample_rate;
    if (timeBase) {
        setTimeBaseNum(timeBase->num);
        setTimeBaseDen(timeBase->den);
    }
}

ASAudioDescription::ASAudioDescription(const AVCodecContext* context)
    : ASAudioDescription()
{
    if (!context)
        return;
    // As with frames, the AAC default is cleared; the bit rate is narrowed from the context's
    // 64-bit field to int.
    setCodecID(ASCodecID(0));
    m_channelLayout = maskOf(context->ch_layout);
    setFormat(context->sample_fmt);
    m_sampleRate = context->sample_rate;
    m_channel = context->ch_layout.nb_channels;
    setBitRate(static_cast<int>(context->bit_rate));
}

ASAudioDescription::ASAudioDescription(const ASAudioDescription& other) = default;

// Copies the base part, both option lists and every scalar, including the two select indices, so
// the copy keeps the same selections.
ASAudioDescription& ASAudioDescription::operator=(const ASAudioDescription& other)
{
    if (this == &other)
        return *this;
    ASFrameDescription::operator=(other);
    m_sampleRates = other.m_sampleRates;
    m_channels = other.m_channels;
    m_sampleRate = other.m_sampleRate;
    m_numOfSample = other.m_numOfSample;
    m_channel = other.m_channel;
    m_channelLayout = other.m_channelLayout;
    m_samplerateSelectIdx = other.m_samplerateSelectIdx;
    m_channelSelectIdx = other.m_channelSelectIdx;
    return *this;
}

ASAudioDescription::~ASAudioDescription() = default;

// Option lists, select indices, samples per frame and time base are left out, so
// convertFrameToPacketBytes can skip resampling for a frame whose stream matches the target. The
// raw mask is compared, so a description whose mask is still 0 differs from one with the same
// channel count whose mask channelLayout() has already derived.
bool ASAudioDescription::operator==(const ASAudioDescription& other) const
{
    return m_channelLayout == other.m_channelLayout && format() == other.format()
        && m_sampleRate == other.m_sampleRate && m_channel == other.m_channel;
}

int ASAudioDescription::sampleRate() const
{
    // A stored rate wins; for example, after setSampleRate(48000) the selected option is ignored.
    if (m_sampleRate != 0)
        return m_sampleRate;
    // at() gives null off the list, so an empty list together with a zero rate yields 0.
    const ASSampleRateDescription* selected = m_sampleRates.at(m_samplerateSelectIdx);
    return selected ? static_cast<int>(selected->size()) : 0;
}

void ASAudioDescription::setChannel(int channels)
{
    m_channel = channels;
    // Any custom mask is replaced; for example, setChannel(2) stores 3.
    m_channelLayout = defaultMask(channels);
}

int64_t ASAudioDescription::channelLayout() const
{
    // Derived once and kept; a later setChannel replaces it anyway.
    if (m_channelLayout == 0)
        m_channelLayout = defaultMask(m_channel);
    return m_channelLayout;
}

const char* ASAudioDescription::channelName() const
{
    // One buffer per thread: the text stays valid until this thread asks again,
    // and conversions on other threads cannot overwrite it.
    thread_local char name[kChannelNameSize];
    AVChannelLayout layout;
    // A stored mask is described as it is; without one, the default layout for the channel count
    // is described.
    if (m_channelLayout != 0)
        av_channel_layout_from_mask(&layout, static_cast<uint64_t>(m_channelLayout));
    else
        av_channel_layout_default(&layout, m_channel);
    // If describing fails, the text is cleared so the previous call's text does not stay behind.
    if (av_channel_layout_describe(&layout, name, sizeof(name)) < 0)
        name[0] = '\0';
    av_channel_layout_uninit(&layout);
    return name;
}

int ASAudioDescription::bytesPerSample() const
{
    // For example, S16 stereo gives 2 bytes times 2 channels, which is 4; av_get_bytes_per_sample
    // gives 0 for an unknown format.
    return av_get_bytes_per_sample(static_cast<AVSampleFormat>(format())) * m_channel;
}

void ASAudioDescription::setSamplerateListSelectIndex(int index)
{
    const ASSampleRateDescription* selected = m_sampleRates.at(index);
    if (!selected)
        return;
    m_samplerateSelectIdx = index;
    // Overwrites the stored rate, so sampleRate() then reports this option's size() in place of
    // any rate set earlier.
    m_sampleRate = static_cast<int>(selected->size());
}

void ASAudioDescription::setChannelLayoutListSelectIndex(int index)
{
    const ASChannelDescription* selected = m_channels.at(index);
    if (!selected)
        return;
    m_channelSelectIdx = index;
    // m_channel keeps its value, so bytesPerSample() goes on counting the old channels until
    // setChannel is called.
    m_channelLayout = selected->layout();
}

void ASAudioDescription::addSamplerateList(const ASSampleRateDescription* entry)
{
    m_sampleRates.add(entry, sameSampleRate);
}

void ASAudioDescription::removeSamplerateListWith(int index)
{
    m_sampleRates.remove(index);
}

void ASAudioDescription::moveSamplerate(int a, int b)
{
    m_sampleRates.swap(a, b);
}

ASSampleRateDescription* ASAudioDescription::getSamplerateListWith(int index) const
{
    return m_sampleRates.at(index);
}

int ASAudioDescription::getSamplerateListMaxNum() const
{
    return m_sampleRates.count();
}

void ASAudioDescription::addChannelLayoutList(const ASChannelDescription* entry)
{
    m_channels.add(entry, sameChannelLayout);
}

void ASAudioDescription::removeChannelLayoutListWith(int index)
{
    m_channels.remove(index);
}

void ASAudioDescription::moveChannelLayout(int a, int b)
{
    m_channels.swap(a, b);
}

ASChannelDescription* ASAudioDescription::getChannelLayoutListWith(int index) const
{
    return m_channels.at(index);
}

int ASAudioDescription::getChannelLayoutListMaxNum() const
{
    return m_channels.count();
}

bool ASAudioDescription::readFromStorage(ASStorage* storage, int index)
{
    const std::string section = sectionName(kClassName, index);
    // A null storage or an absent section returns before any member is touched.
    if (!storage || !storage->startReadSection(section.c_str()))
        return false;
    // The low 32 bits of the stored value; an absent key reads as -1.
    setCodecID(ASCodecID(static_cast<int32_t>(storage->readIntForKey("m_codecID"))));
    // The lists are read in the same order writeToStorage writes them: sample rates, bit rates,
    // then channels.
    m_sampleRates.readAll(storage);
    bitRateOptions().readAll(storage);
    m_channels.readAll(storage);
    // Only the indices are reset; the stored rate and layout are not taken from the first options,
    // so sampleRate() keeps any stored rate until a select method is called.
    m_samplerateSelectIdx = 0;
    m_channelSelectIdx = 0;
    setBitRateSelectIdx(0);
    storage->endReadSection(section.c_str());
    return true;
}

void ASAudioDescription::writeToStorage(ASStorage* storage, int index)
{
    if (!storage)
        return;
    const std::string section = sectionName(kClassName, index);
    storage->startSection(section.c_str());
    // The identifier is sign-extended to 64 bits, so a negative value is written as a large
    // unsigned number whose low 32 bits readFromStorage restores.
    storage->writeIntForKey("m_codecID", static_cast<uint64_t>(static_cast<int64_t>(codecID())));
    m_sampleRates.writeAll(storage);
    bitRateOptions().writeAll(storage);
    m_channels.writeAll(storage);
    storage->endSection(section.c_str());
}
