#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "ASCodecID.h"
#include "ASObject.h"
#include "ASSizeDescription.h"

class ASResolutionDescription;
class ASFrameRateDescription;
class ASBitRateDescription;
class ASSampleRateDescription;
class ASChannelDescription;

// What may be offered to the user for one codec: the option lists that
// presets show (each headed by the "Auto" entry) and the ranges that typed-in
// values are clamped to. A meta holds one reference on each of its option
// entries and releases them when it dies; copies share the entries, each
// copy holding references of its own.
class ASCodecMeta : public ASObject {
public:
    // New meta of the class that serves `codecID`; values without a class of
    // their own get the AAC tables. The meta reports `codecID` unchanged.
    // One reference, owned by the caller. Never null.
    static ASCodecMeta* ASCodecMetaFromID(ASCodecID codecID);

    // Display text of a codec identifier; static storage, never null.
    // Values without a text of their own give "acc".
    static const char* codecIdToString(ASCodecID codecID);

    ASCodecMeta(const ASCodecMeta& other);
    ASCodecMeta& operator=(const ASCodecMeta& other);
    ~ASCodecMeta() override;

    ASCodecID getCodecID() const { return m_codecID; }
    // Static text, never null.
    const char* getName() const { return m_name; }

    // List lengths, the "Auto" head included; 0 for a list the codec does not have.
    int getMaxResolutionNum() const;
    int getMaxFrameRateNum() const;
    int getMaxBitrateNum() const;
    int getMaxSamplerateNum() const;
    int getMaxChannelNum() const;

    // Entry at `index`, borrowed (no reference added; valid while the meta
    // lives). An index outside the list gives null rather than reading past it.
    ASResolutionDescription* getResolutionWith(int index) const;
    ASFrameRateDescription* getFrameRateWith(int index) const;
    ASBitRateDescription* getBitrateWith(int index) const;
    ASSampleRateDescription* getSamplerateWith(int index) const;
    ASChannelDescription* getChannelWith(int index) const;

    // Ranges inside the meta, borrowed; {0, 0} when the codec gives none.
    const ASSizeDescription* getBitRateSize() const { return &m_bitRateSize; }
    const ASSizeDescription* getResolutionWidthSize() const { return &m_widthSize; }
    const ASSizeDescription* getResolutionHeightSize() const { return &m_heightSize; }

protected:
    struct PairEntry {
        int64_t first;
        int64_t second;
        const char* text;
    };
    struct ValueEntry {
        int64_t value;
        const char* text;
    };

    // Empty tables; the codec classes fill them in their constructors.
    ASCodecMeta(ASCodecID codecID, const char* name);

    // Derived codecs keep their base's tables and change only the name.
    void setName(const char* name) { m_name = name; }

    // Each builder puts the "Auto" entry first, then the given entries in order.
    // Resolutions: the first `count` entries of the shared master list.
    void buildMasterResolutions(int count);
    void buildResolutions(std::initializer_list<PairEntry> widthHeight);
    void buildFrameRates(std::initializer_list<PairEntry> numDen);
    void buildBitRates(std::initializer_list<ValueEntry> bitsPerSecond);
    // Audio bit rates in kbit/s, shown as "<n> kbps".
    void buildAudioBitRates(std::initializer_list<int> kbps);
    // Sample rates in Hz, shown with their usual "khz" texts.
    void buildSampleRates(std::initializer_list<int> hz);
    void buildChannels(std::initializer_list<ValueEntry> layouts);

    // Lists that several codecs offer alike, each written once.
    // Video bit rates 640 kbps to 500 mbps (H.264, H.265, VP8, VP9).
    void buildWideVideoBitRates();
    // Audio bit rates 32 to 320 kbps (MP2, AMR, 16-bit PCM and its kin).
    void buildAudioBitRatesTo320();
    // Audio bit rates 56 to 640 kbps (AAC, AC3).
    void buildAudioBitRatesTo640();
    // "MONO" and "STEREO".
    void buildMonoStereoChannels();

    void setRanges(ASSizeDescription bitRate, ASSizeDescription width = {0, 0},
                   ASSizeDescription height = {0, 0});

private:
    void retainAll() const;
    void releaseAll();

    ASCodecID m_codecID;
    const char* m_name;
    std::vector<ASResolutionDescription*> m_resolutions;
    std::vector<ASFrameRateDescription*> m_frameRates;
    std::vector<ASBitRateDescription*> m_bitRates;
    std::vector<ASSampleRateDescription*> m_sampleRates;
    std::vector<ASChannelDescription*> m_channels;
    ASSizeDescription m_bitRateSize;
    ASSizeDescription m_widthSize;
    ASSizeDescription m_heightSize;
};
