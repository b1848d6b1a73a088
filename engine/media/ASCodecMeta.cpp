/*
 * Holds each codec's menus of resolutions, frame rates, bit rates, sample rates and channel
 * layouts, plus bit-rate, width and height ranges. ASCodecMetaFromID picks a subclass whose
 * constructor calls the build helpers below. Each helper releases its current list, puts an Auto
 * entry with value 0 at index 0, then appends one new description per table row. The lists hold
 * pointers managed with retain and release: a copy retains every entry, while assignment and
 * destruction release their own before dropping them. Getters hand out entries by position through
 * entryAt, and codecIdToString gives the lower-case text for an identifier.
 */
#include "ASCodecMeta.h"

#include <cstddef>
#include <cstdio>

#include "ASBitRateDescription.h"
#include "ASChannelDescription.h"
#include "ASFrameRateDescription.h"
#include "ASResolutionDescription.h"
#include "ASSampleRateDescription.h"

#include "ASCodecAC3Meta.h"
#include "ASCodecALACMeta.h"
#include "ASCodecOpusMeta.h"
#include "ASCodecPCMDVDMeta.h"
#include "ASCodecS16LEMeta.h"
#include "ASCodecAACMeta.h"
#include "ASCodecADPCMMSMeta.h"
#include "ASCodecAMRNBMeta.h"
#include "ASCodecAMRWBMeta.h"
#include "ASCodecDVVideoMeta.h"
#include "ASCodecFLVMeta.h"
#include "ASCodecH263Meta.h"
#include "ASCodecH264Meta.h"
#include "ASCodecH265Meta.h"
#include "ASCodecIMAQTMeta.h"
#include "ASCodecIMAWAVMeta.h"
#include "ASCodecMJPEGMeta.h"
#include "ASCodecMP2Meta.h"
#include "ASCodecMP3Meta.h"
#include "ASCodecMPEG1VideoMeta.h"
#include "ASCodecMPEG2VideoMeta.h"
#include "ASCodecMPEG4Meta.h"
#include "ASCodecMSMPEG4V2Meta.h"
#include "ASCodecMSMPEG4V3Meta.h"
#include "ASCodecS16BEMeta.h"
#include "ASCodecVP8Meta.h"
#include "ASCodecVP9Meta.h"
#include "ASCodecVorbisMeta.h"
#include "ASCodecWMA1Meta.h"
#include "ASCodecWMA2Meta.h"
#include "ASCodecWMV1Meta.h"
#include "ASCodecWMV2Meta.h"
#include "ASCodecXVIDMeta.h"
#include "ASFixedBuffers.h"

namespace {

using ASFixedBuffers::entryAt;

// Label of the index-0 entry every build helper adds; its value is 0, or 0 by 0 for resolutions
// and frame rates.
const char* const kAutoText = "Auto";

// The resolutions every video codec draws from; each codec offers a prefix.
const struct {
    int64_t width;
    int64_t height;
    const char* text;
} kMasterResolutions[] = {
    {320, 240, "320x240"},
    {360, 270, "360x270"},
    {480, 360, "480x360"},
    {640, 480, "640x480(4:3 480p)"},
    {854, 480, "854x480(16:9 480p)"},
    {1024, 768, "1024x768"},
    {1280, 720, "1280x720(16:9 720p)"},
    {1280, 1024, "1280x1024"},
    {1920, 1080, "1920x1080(FHD)"},
    {1920, 1440, "1920x1440"},
    {3840, 2160, "3840x2160(UHD)"},
    {4096, 2160, "4096x2160(DIC 4K)"},
    {5120, 2160, "5120x2160(5K)"},
    {5120, 2880, "5120x2880(Mac 5K)"},
    {7680, 4320, "7680x4320(8K)"},
    {8192, 4320, "8192x4320(8K)"},
};
// Sixteen rows; buildMasterResolutions clamps its count to this, so asking for more gives the
// whole table.
const int kMasterResolutionCount = sizeof(kMasterResolutions) / sizeof(kMasterResolutions[0]);

// Maps the sample rates the codec tables use to their labels; any other rate, such as 7000, gets
// an empty label.
const char* sampleRateText(int hz)
{
    switch (hz) {
    case 8000: return "8 khz";
    case 11025: return "11.025 khz";
    case 12000: return "12 khz";
    case 16000: return "16 khz";
    case 22050: return "22.05 khz";
    case 24000: return "24 khz";
    case 32000: return "32 khz";
    case 44100: return "44.1 khz";
    case 48000: return "48 khz";
    case 64000: return "64 khz";
    case 88200: return "88.2 khz";
    case 96000: return "96 khz";
    default: return "";
    }
}

// Adds one reference per entry; the copy constructor and assignment use it so each object holds
// its own reference to shared entries.
template <typename T>
void retainEach(const std::vector<T*>& list)
{
    for (T* entry : list)
        entry->retain();
}

// Drops one reference per entry and then empties the list, so a later build or release does not
// touch the same pointers again.
template <typename T>
void releaseEach(std::vector<T*>& list)
{
    for (T* entry : list)
        entry->release();
    list.clear();
}

} // namespace

// Returns a newly allocated description for the identifier. Aliases share a class: NB builds
// AMR-NB and AMR-WB+ builds AMR-WB, each keeping the identifier it was given, so codecID() still
// tells them apart.
ASCodecMeta* ASCodecMeta::ASCodecMetaFromID(ASCodecID codecID)
{
    switch (static_cast<int>(codecID)) {
    case ASCodecIDAAC: return new ASCodecAACMeta(codecID);
    case ASCodecIDMP3: return new ASCodecMP3Meta(codecID);
    case ASCodecIDMP2: return new ASCodecMP2Meta(codecID);
    case ASCodecIDAC3: return new ASCodecAC3Meta(codecID);
    case ASCodecIDS16LE: return new ASCodecS16LEMeta(codecID);
    case ASCodecIDS16BE: return new ASCodecS16BEMeta(codecID);
    case ASCodecIDWMAV1: return new ASCodecWMA1Meta(codecID);
    case ASCodecIDWMAV2: return new ASCodecWMA2Meta(codecID);
    case ASCodecIDADPCMIMAWAV: return new ASCodecIMAWAVMeta(codecID);
    case ASCodecIDADPCMIMAQT: return new ASCodecIMAQTMeta(codecID);
    case ASCodecIDADPCMMS: return new ASCodecADPCMMSMeta(codecID);
    case ASCodecIDAMRNB:
    case ASCodecIDNB: return new ASCodecAMRNBMeta(codecID);
    case ASCodecIDAMRWB:
    case ASCodecIDAMRWBPlus: return new ASCodecAMRWBMeta(codecID);
    case ASCodecIDVorbis: return new ASCodecVorbisMeta(codecID);
    case ASCodecIDALAC: return new ASCodecALACMeta(codecID);
    case ASCodecIDPCMDVD: return new ASCodecPCMDVDMeta(codecID);
    case ASCodecIDOpus: return new ASCodecOpusMeta(codecID);
    case ASCodecIDH264: return new ASCodecH264Meta(codecID);
    case ASCodecIDH265: return new ASCodecH265Meta(codecID);
    case ASCodecIDVP8: return new ASCodecVP8Meta(codecID);
    case ASCodecIDMPEG4: return new ASCodecMPEG4Meta(codecID);
    case ASCodecIDXVID: return new ASCodecXVIDMeta(codecID);
    case ASCodecIDMSMPEG4V2: return new ASCodecMSMPEG4V2Meta(codecID);
    case ASCodecIDMSMPEG4V3: return new ASCodecMSMPEG4V3Meta(codecID);
    case ASCodecIDWMV1: return new ASCodecWMV1Meta(codecID);
    case ASCodecIDWMV2: return new ASCodecWMV2Meta(codecID);
    case ASCodecIDH263: return new ASCodecH263Meta(codecID);
    case ASCodecIDFLV: return new ASCodecFLVMeta(codecID);
    case ASCodecIDMPEG2Video: return new ASCodecMPEG2VideoMeta(codecID);
    case ASCodecIDMPEG1Video: return new ASCodecMPEG1VideoMeta(codecID);
    case ASCodecIDVP9: return new ASCodecVP9Meta(codecID);
    case ASCodecIDDVVideo: return new ASCodecDVVideoMeta(codecID);
    case ASCodecIDMJPEG: return new ASCodecMJPEGMeta(codecID);
    // PCM, FLAC, SRT, ASS and unknown values all get the AAC tables while reporting their own
    // identifier.
    default: return new ASCodecAACMeta(codecID);
    }
}

// Lower-case text for each identifier, such as "amr-wb-plus" for AMR-WB+ and "mpeg2video" for
// MPEG-2 video.
const char* ASCodecMeta::codecIdToString(ASCodecID codecID)
{
    switch (static_cast<int>(codecID)) {
    case ASCodecIDAAC: return "aac";
    case ASCodecIDMP3: return "mp3";
    case ASCodecIDMP2: return "mp2";
    case ASCodecIDAC3: return "ac3";
    case ASCodecIDS16LE: return "s16le";
    case ASCodecIDS16BE: return "s16be";
    case ASCodecIDWMAV1: return "wmav1";
    case ASCodecIDWMAV2: return "wmav2";
    case ASCodecIDADPCMIMAWAV: return "adpcm-ima-wav";
    case ASCodecIDADPCMIMAQT: return "adpcm-ima-qt";
    case ASCodecIDADPCMMS: return "adpcm-ms";
    case ASCodecIDAMRNB: return "amr-nb";
    case ASCodecIDAMRWB: return "amr-wb";
    case ASCodecIDAMRWBPlus: return "amr-wb-plus";
    case ASCodecIDVorbis: return "vorbis";
    case ASCodecIDALAC: return "alac";
    case ASCodecIDPCMDVD: return "pcm-dvd";
    case ASCodecIDOpus: return "opus";
    case ASCodecIDPCM: return "pcm";
    case ASCodecIDFLAC: return "flac";
    case ASCodecIDH264: return "h264";
    case ASCodecIDH265: return "h265";
    case ASCodecIDVP8: return "vp8";
    case ASCodecIDNB: return "nb";
    case ASCodecIDMPEG4: return "mpeg4";
    case ASCodecIDXVID: return "xvid";
    case ASCodecIDMSMPEG4V2: return "msmpeg4v2";
    case ASCodecIDMSMPEG4V3: return "msmpeg4v3";
    case ASCodecIDWMV1: return "wmv1";
    case ASCodecIDWMV2: return "wmv2";
    case ASCodecIDH263: return "h263";
    case ASCodecIDFLV: return "flv";
    case ASCodecIDMPEG2Video: return "mpeg2video";
    case ASCodecIDMPEG1Video: return "mpeg1video";
    case ASCodecIDVP9: return "vp9";
    case ASCodecIDDVVideo: return "dvvideo";
    case ASCodecIDMJPEG: return "mjpeg";
    default: return "acc"; // subtitles and unknown values share this text
    }
}

// Starts with empty lists and all three ranges at {0, 0}; subclass constructors fill them
// afterwards, and a codec that skips setRanges, as AC3 and the AMR codecs do, keeps the zeros.
ASCodecMeta::ASCodecMeta(ASCodecID codecID, const char* name)
    : m_codecID(codecID), m_name(name), m_bitRateSize{0, 0}, m_widthSize{0, 0}, m_heightSize{0, 0}
{
}

// Copies the pointer lists, so both objects point at the same entries; retainAll then adds this
// copy's own reference to each, which its destructor later gives back.
ASCodecMeta::ASCodecMeta(const ASCodecMeta& other)
    : ASObject(other),
      m_codecID(other.m_codecID),
      m_name(other.m_name),
      m_resolutions(other.m_resolutions),
      m_frameRates(other.m_frameRates),
      m_bitRates(other.m_bitRates),
      m_sampleRates(other.m_sampleRates),
      m_channels(other.m_channels),
      m_bitRateSize(other.m_bitRateSize),
      m_widthSize(other.m_widthSize),
      m_heightSize(other.m_heightSize)
{
    retainAll();
}

// Takes over another description's lists and ranges while keeping the references on shared entries
// balanced.
ASCodecMeta& ASCodecMeta::operator=(const ASCodecMeta& other)
{
    // Self-assignment returns early; otherwise releaseAll would empty the very lists about to be
    // copied, leaving this object with no entries.
    if (this == &other)
        return *this;
    // Retain the incoming entries before dropping ours: both lists may share them.
    other.retainAll();
    releaseAll();
    ASObject::operator=(other);
    m_codecID = other.m_codecID;
    m_name = other.m_name;
    m_resolutions = other.m_resolutions;
    m_frameRates = other.m_frameRates;
    m_bitRates = other.m_bitRates;
    m_sampleRates = other.m_sampleRates;
    m_channels = other.m_channels;
    m_bitRateSize = other.m_bitRateSize;
    m_widthSize = other.m_widthSize;
    m_heightSize = other.m_heightSize;
    return *this;
}

// Gives back every reference this object holds and leaves the lists empty.
ASCodecMeta::~ASCodecMeta() { releaseAll(); }

// Marked const so operator= can retain the source's entries through a const reference; only the
// entries' counts change, not the lists.
void ASCodecMeta::retainAll() const
{
    retainEach(m_resolutions);
    retainEach(m_frameRates);
    retainEach(m_bitRates);
    retainEach(m_sampleRates);
    retainEach(m_channels);
}

// Releases and clears all five lists; the three ranges are left untouched.
void ASCodecMeta::releaseAll()
{
    releaseEach(m_resolutions);
    releaseEach(m_frameRates);
    releaseEach(m_bitRates);
    releaseEach(m_sampleRates);
    releaseEach(m_channels);
}

// Counts include the Auto entry at index 0: a codec whose constructor never builds a list (an
// audio codec's resolutions) reports 0, and DV video's four frame rates report 5.
int ASCodecMeta::getMaxResolutionNum() const { return static_cast<int>(m_resolutions.size()); }
int ASCodecMeta::getMaxFrameRateNum() const { return static_cast<int>(m_frameRates.size()); }
int ASCodecMeta::getMaxBitrateNum() const { return static_cast<int>(m_bitRates.size()); }
int ASCodecMeta::getMaxSamplerateNum() const { return static_cast<int>(m_sampleRates.size()); }
int ASCodecMeta::getMaxChannelNum() const { return static_cast<int>(m_channels.size()); }

// Positional lookup delegated to entryAt; index 0 is always the Auto entry of a built list.
ASResolutionDescription* ASCodecMeta::getResolutionWith(int index) const
{
    return entryAt(m_resolutions, index);
}

// For DV video, index 2 is 29.97 FPS, after Auto and 25 FPS.
ASFrameRateDescription* ASCodecMeta::getFrameRateWith(int index) const
{
    return entryAt(m_frameRates, index);
}

// For MJPEG, index 3 is 1.5 Mbps, after Auto, 640 kbps and 1.2 Mbps.
ASBitRateDescription* ASCodecMeta::getBitrateWith(int index) const
{
    return entryAt(m_bitRates, index);
}

// For Opus, index 1 is 48 kHz, its only rate after Auto.
ASSampleRateDescription* ASCodecMeta::getSamplerateWith(int index) const
{
    return entryAt(m_sampleRates, index);
}

// For AAC, index 3 is SURROUND (layout 7), after Auto, MONO and STEREO.
ASChannelDescription* ASCodecMeta::getChannelWith(int index) const
{
    return entryAt(m_channels, index);
}

// Replaces the resolution list with Auto plus the first count rows of kMasterResolutions: count 9
// ends at 1920x1080, a count above 16 stops at 16, and a count of 0 or less leaves only Auto.
void ASCodecMeta::buildMasterResolutions(int count)
{
    releaseEach(m_resolutions);
    m_resolutions.push_back(new ASResolutionDescription(0, 0, kAutoText));
    for (int i = 0; i < count && i < kMasterResolutionCount; ++i) {
        const auto& entry = kMasterResolutions[i];
        m_resolutions.push_back(new ASResolutionDescription(entry.width, entry.height, entry.text));
    }
}

// Same shape as buildMasterResolutions but with the caller's rows, for codecs such as DV whose
// sizes are not a prefix of the master table.
void ASCodecMeta::buildResolutions(std::initializer_list<PairEntry> widthHeight)
{
    releaseEach(m_resolutions);
    m_resolutions.push_back(new ASResolutionDescription(0, 0, kAutoText));
    for (const PairEntry& entry : widthHeight)
        m_resolutions.push_back(new ASResolutionDescription(entry.first, entry.second, entry.text));
}

// Each pair is a frame duration as numerator then denominator: {1, 25} is 25 FPS, and {1001,
// 30000} means 30000/1001, about 29.97 FPS.
void ASCodecMeta::buildFrameRates(std::initializer_list<PairEntry> numDen)
{
    releaseEach(m_frameRates);
    m_frameRates.push_back(new ASFrameRateDescription(0, 0, kAutoText));
    for (const PairEntry& entry : numDen)
        m_frameRates.push_back(new ASFrameRateDescription(entry.first, entry.second, entry.text));
}

// Rates are given in bits per second, each with its own label, and are stored as given after the
// Auto entry.
void ASCodecMeta::buildBitRates(std::initializer_list<ValueEntry> bitsPerSecond)
{
    releaseEach(m_bitRates);
    m_bitRates.push_back(new ASBitRateDescription(0, kAutoText));
    for (const ValueEntry& entry : bitsPerSecond)
        m_bitRates.push_back(new ASBitRateDescription(entry.value, entry.text));
}

// Takes kilobits per second and stores bits per second: 128 becomes 128000 with the label "128
// kbps".
void ASCodecMeta::buildAudioBitRates(std::initializer_list<int> kbps)
{
    releaseEach(m_bitRates);
    m_bitRates.push_back(new ASBitRateDescription(0, kAutoText));
    for (int rate : kbps) {
        char text[32];
        // 32 bytes hold any int followed by " kbps", so the label is never cut short.
        std::snprintf(text, sizeof(text), "%d kbps", rate);
        // Widening to 64 bits before multiplying by 1000 keeps a large kbps value from overflowing
        // int.
        m_bitRates.push_back(new ASBitRateDescription(static_cast<int64_t>(rate) * 1000, text));
    }
}

// Labels come from sampleRateText, so a rate missing from its switch is listed with an empty
// label.
void ASCodecMeta::buildSampleRates(std::initializer_list<int> hz)
{
    releaseEach(m_sampleRates);
    m_sampleRates.push_back(new ASSampleRateDescription(0, kAutoText));
    for (int rate : hz)
        m_sampleRates.push_back(new ASSampleRateDescription(rate, sampleRateText(rate)));
}

// Each row pairs a layout mask with its label and is appended after the Auto entry of value 0.
void ASCodecMeta::buildChannels(std::initializer_list<ValueEntry> layouts)
{
    releaseEach(m_channels);
    m_channels.push_back(new ASChannelDescription(0, kAutoText));
    for (const ValueEntry& entry : layouts)
        m_channels.push_back(new ASChannelDescription(entry.value, entry.text));
}

// Fifteen video bit rates from 640 kbps to 500 Mbps, used by H.264 and so also by H.265.
void ASCodecMeta::buildWideVideoBitRates()
{
    buildBitRates({
        {640000, "640 kbps"},
        {1200000, "1.2 mbps"},
        {1500000, "1.5 mbps"},
        {2000000, "2 mbps"},
        {2500000, "2.5 mbps"},
        {3000000, "3 mbps"},
        {4000000, "4 mbps"},
        {5000000, "5 mbps"},
        {8000000, "8 mbps"},
        {12000000, "12 mbps"},
        {20000000, "20 mbps"},
        {30000000, "30 mbps"},
        {100000000, "100 mbps"},
        {300000000, "300 mbps"},
        {500000000, "500 mbps"},
    });
}

// Fourteen rates from 32 to 320 kbps, used by MP2 and both AMR codecs.
void ASCodecMeta::buildAudioBitRatesTo320()
{
    buildAudioBitRates({32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320});
}

// Sixteen rates from 56 to 640 kbps, used by AAC and AC3.
void ASCodecMeta::buildAudioBitRatesTo640()
{
    buildAudioBitRates({56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 448, 512, 576, 640});
}

// Auto, then MONO (mask 4) and STEREO (mask 3), as MP2 and MP3 use.
void ASCodecMeta::buildMonoStereoChannels() { buildChannels({{4, "MONO"}, {3, "STEREO"}}); }

// Only stores the three ranges; it does not compare them with the menus or change any list.
void ASCodecMeta::setRanges(ASSizeDescription bitRate, ASSizeDescription width, ASSizeDescription height)
{
    m_bitRateSize = bitRate;
    m_widthSize = width;
    m_heightSize = height;
}
