#pragma once

#include <cstdint>

#include "ASChannelDescription.h"
#include "ASFrameDescription.h"
#include "ASSampleRateDescription.h"
#include "ASStorageObject.h"

struct AVCodecContext;
struct AVFrame;
struct AVRational;

// An audio stream: sample format (AVSampleFormat), sample rate, channel count
// and layout, samples per frame, plus the sample-rate and channel options of
// a preset. Channel layouts are FFmpeg bit masks (3 stereo, 4 mono ...).
//
// Persisted as the section "ASAudioDescription_<index>": "m_codecID", then
// the sample-rate, bit-rate and channel options. Rates, format, channels and
// time base are not persisted.
class ASAudioDescription : public ASFrameDescription, public ASStorageObject {
public:
    // AAC, interleaved signed 16-bit, everything else 0, no options.
    ASAudioDescription();
    // Channels, layout, samples per frame, sample format and rate of `frame`;
    // time base from `timeBase` (0/0 when null). A null frame gives the default.
    ASAudioDescription(const AVFrame* frame, const AVRational* timeBase);
    // Layout, sample format, rate, channels and bit rate of a codec context;
    // codec identifier and time base are left 0 for the caller to set.
    explicit ASAudioDescription(const AVCodecContext* context);
    ASAudioDescription(const ASAudioDescription& other);
    ASAudioDescription& operator=(const ASAudioDescription& other);
    ~ASAudioDescription() override;

    // Stored layout, format, sample rate and channel count.
    bool operator==(const ASAudioDescription& other) const;
    bool operator!=(const ASAudioDescription& other) const { return !(*this == other); }

    // The stored rate, or when 0 the selected sample-rate option.
    int sampleRate() const;
    void setSampleRate(int rate) { m_sampleRate = rate; }
    int channel() const { return m_channel; }
    // Sets the count and the default layout for it.
    void setChannel(int channels);
    // The stored mask; when it is 0 the default mask for channel() is
    // derived and stored (so later comparisons see it too).
    int64_t channelLayout() const;
    // Sets only the layout; the channel count stays.
    void setChannelLayout(int64_t layout) { m_channelLayout = layout; }
    // FFmpeg's text for the layout ("stereo", "5.1(side)" ...). The buffer is
    // per thread and overwritten by that thread's next call.
    const char* channelName() const;
    // Bytes of one sample frame: bytes per sample of format() times channel().
    int bytesPerSample() const;
    // Samples per channel in one frame.
    int numOfSample() const { return m_numOfSample; }

    int samplerateSelectIdx() const { return m_samplerateSelectIdx; }
    int channelSelectIdx() const { return m_channelSelectIdx; }
    // In range: selects option `index` and takes its rate; else nothing.
    void setSamplerateListSelectIndex(int index);
    // In range: selects option `index` and takes its layout (the channel
    // count is not changed); else nothing.
    void setChannelLayoutListSelectIndex(int index);

    // Copies `entry` unless an option with the same size() is listed.
    void addSamplerateList(const ASSampleRateDescription* entry);
    void removeSamplerateListWith(int index);
    void moveSamplerate(int a, int b);
    // Borrowed; null off the list.
    ASSampleRateDescription* getSamplerateListWith(int index) const;
    int getSamplerateListMaxNum() const;

    // Copies `entry` unless an option with the same layout() is listed.
    void addChannelLayoutList(const ASChannelDescription* entry);
    void removeChannelLayoutListWith(int index);
    void moveChannelLayout(int a, int b);
    // Borrowed; null off the list.
    ASChannelDescription* getChannelLayoutListWith(int index) const;
    int getChannelLayoutListMaxNum() const;

    // Absent section: false, nothing changed. Else appends the stored
    // options to the lists and resets the three select indices to 0.
    bool readFromStorage(ASStorage* storage, int index) override;
    void writeToStorage(ASStorage* storage, int index) override;

private:
    OptionList<ASSampleRateDescription> m_sampleRates;
    OptionList<ASChannelDescription> m_channels;
    int m_sampleRate = 0;
    int m_numOfSample = 0;
    int m_channel = 0;
    // Derived lazily by channelLayout(), hence mutable.
    mutable int64_t m_channelLayout = 0;
    int m_samplerateSelectIdx = 0;
    int m_channelSelectIdx = 0;
};
