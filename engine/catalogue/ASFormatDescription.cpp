/*
 * Implements one output preset: texts, icon and container ID, video and audio description lists
 * holding one reference per entry, and optional fixed descriptions that take precedence over the
 * lists. Copying deep-copies every listed description. Adding takes over the caller's reference
 * and drops a description whose codec is already listed. Writing stores the scalar fields, then
 * the audio and video descriptions, then the non-zero select indices. Reading appends the stored
 * descriptions and then applies those indices only to the entries that section added.
 */
#include "ASFormatDescription.h"

#include <cstring>
#include <utility>

#include "ASAudioDescription.h"
#include "ASFixedBuffers.h"
#include "ASStorage.h"
#include "ASVideoDescription.h"

namespace {

using ASFixedBuffers::copyText;
using ASFixedBuffers::entryAt;

const char* const kClassName = "ASFormatDescription";

// Takes over the caller's reference. A null description is ignored, and one whose codecID()
// matches any listed entry is released at once, so each codec appears at most once and the caller
// must not use the pointer afterwards.
template <class T>
void addUnlessCodecListed(std::vector<T*>& list, T* description)
{
    if (!description)
        return;
    for (const T* listed : list) {
        if (listed->codecID() == description->codecID()) {
            description->release();
            return;
        }
    }
    list.push_back(description);
}

// Releases the entry before erasing its slot. Erase only moves pointers, so the released pointer
// is never dereferenced here; an index off the list does nothing.
template <class T>
void removeAt(std::vector<T*>& list, int index)
{
    T* doomed = entryAt(list, index);
    if (!doomed)
        return;
    doomed->release();
    list.erase(list.begin() + index);
}

template <class T>
void exchange(std::vector<T*>& list, int a, int b)
{
    if (entryAt(list, a) && entryAt(list, b))
        std::swap(list[static_cast<size_t>(a)], list[static_cast<size_t>(b)]);
}

// A stored select index, or -1 when the key is absent or the index is not below `count`.
int readIndex(ASStorage* storage, const char* name, int k, int count)
{
    // The comparison is unsigned, so a negative stored index (written as its 64-bit two's
    // complement) or a key read back as all ones is never below count. For example, count 3
    // accepts 0, 1 and 2, while a stored 5 or -1 gives -1; a count of 0 or less accepts nothing.
    const uint64_t value = storage->readIntForKey(ASStorageObject::sectionName(name, k).c_str());
    return value < static_cast<uint64_t>(count > 0 ? count : 0) ? static_cast<int>(value) : -1;
}

void writeIndex(ASStorage* storage, const char* name, int k, int value)
{
    // 0 is skipped, so a description left on its first option adds no keys, and a reader that
    // finds none keeps the description's own selection.
    if (value != 0)
        storage->writeIntForKey(ASStorageObject::sectionName(name, k).c_str(), static_cast<uint64_t>(static_cast<int64_t>(value)));
}

} // namespace

ASFormatDescription::ASFormatDescription() = default;

ASFormatDescription::ASFormatDescription(const char* name, const char* description, int64_t faceID, ASFormatID formatID)
    : m_faceID(faceID), m_formatID(formatID)
{
    setName(name);
    setDescription(description);
}

// The fixed descriptions are new copies this preset releases in its destructor; the caller's
// objects stay its own.
ASFormatDescription::ASFormatDescription(const ASVideoDescription* video, const ASAudioDescription* audio,
                                         ASFormatID formatID)
    : m_fixedVideo(video ? new ASVideoDescription(*video) : nullptr),
      m_fixedAudio(audio ? new ASAudioDescription(*audio) : nullptr),
      m_formatID(formatID)
{
}

// The fixed descriptions stay null, so getVideoDes and getAudioDes of the copy fall back to its
// lists at the copied current indices.
ASFormatDescription::ASFormatDescription(const ASFormatDescription& other)
    : ASObject(other),
      ASStorageObject(other),
      m_currentAudioIdx(other.m_currentAudioIdx),
      m_currentVideoIdx(other.m_currentVideoIdx),
      m_faceID(other.m_faceID),
      m_formatID(other.m_formatID),
      m_audioQuality(other.m_audioQuality),
      m_videoQuality(other.m_videoQuality),
      m_reencodeAlways(other.m_reencodeAlways),
      m_tracks(other.m_tracks)
{
    memcpy(m_name, other.m_name, sizeof(m_name));
    memcpy(m_description, other.m_description, sizeof(m_description));
    copyListsFrom(other);
}

ASFormatDescription& ASFormatDescription::operator=(const ASFormatDescription& other)
{
    if (this == &other)
        return *this;
    memcpy(m_name, other.m_name, sizeof(m_name));
    memcpy(m_description, other.m_description, sizeof(m_description));
    m_faceID = other.m_faceID;
    m_formatID = other.m_formatID;
    m_audioQuality = other.m_audioQuality;
    m_videoQuality = other.m_videoQuality;
    m_reencodeAlways = other.m_reencodeAlways;
    m_tracks = other.m_tracks;
    // With both indices back at 0 and the fixed descriptions dropped, getVideoDes and getAudioDes
    // afterwards return list entry 0.
    m_currentAudioIdx = 0;
    m_currentVideoIdx = 0;
    if (m_fixedVideo)
        m_fixedVideo->release();
    if (m_fixedAudio)
        m_fixedAudio->release();
    m_fixedVideo = nullptr;
    m_fixedAudio = nullptr;
    // Appends rather than replaces: entries this preset already listed stay in front of the
    // copies, so 2 own and 3 other video descriptions leave 5 in the list.
    copyListsFrom(other);
    return *this;
}

// Releases every listed description and both fixed ones, dropping each reference this preset
// holds.
ASFormatDescription::~ASFormatDescription()
{
    clearLists();
    if (m_fixedVideo)
        m_fixedVideo->release();
    if (m_fixedAudio)
        m_fixedAudio->release();
}

bool ASFormatDescription::operator==(const ASFormatDescription& other) const
{
    // strncmp, bounded by the buffer sizes, stops at the first terminator, so bytes after it are
    // ignored. The description lists, qualities, track choice and reencode flag play no part.
    return strncmp(m_name, other.m_name, sizeof(m_name)) == 0 &&
           strncmp(m_description, other.m_description, sizeof(m_description)) == 0 && m_faceID == other.m_faceID &&
           m_formatID == other.m_formatID;
}

void ASFormatDescription::setName(const char* name) { copyText(m_name, sizeof(m_name), name); }

void ASFormatDescription::setDescription(const char* description)
{
    copyText(m_description, sizeof(m_description), description);
}

const char* ASFormatDescription::getExtension() const
{
    // The ID is switched on as an int, so any value, including the -1 a missing stored ID gives,
    // falls to the default. MPG and DVD share "mpg", and MP4 itself reaches "mp4" through the
    // default.
    switch (static_cast<int>(m_formatID)) {
    case ASFormatIDMP3: return "mp3";
    case ASFormatIDMOV: return "mov";
    case ASFormatIDWEBM: return "webm";
    case ASFormatIDMKV: return "mkv";
    case ASFormatIDAVI: return "avi";
    case ASFormatIDTS: return "ts";
    case ASFormatIDWMV: return "wmv";
    case ASFormatIDMPG:
    case ASFormatIDDVD: return "mpg";
    case ASFormatID3GP: return "3gp";
    case ASFormatIDDPG: return "dpg";
    case ASFormatIDFLV: return "flv";
    case ASFormatIDAAC: return "aac";
    case ASFormatIDWMA: return "wma";
    case ASFormatIDOGG: return "ogg";
    case ASFormatIDAIFF: return "aiff";
    case ASFormatIDWAV: return "wav";
    case ASFormatIDAC3: return "ac3";
    case ASFormatIDDV: return "dv";
    case ASFormatIDM4V: return "m4v";
    case ASFormatIDM4A: return "m4a";
    case ASFormatIDFLAC: return "flac";
    case ASFormatIDAMR: return "amr";
    case ASFormatIDMKA: return "mka";
    case ASFormatIDAU: return "au";
    default: return "mp4";
    }
}

ASVideoDescription* ASFormatDescription::getVideoDes() const
{
    return m_fixedVideo ? m_fixedVideo : entryAt(m_videoDescriptions, m_currentVideoIdx);
}

ASAudioDescription* ASFormatDescription::getAudioDes() const
{
    return m_fixedAudio ? m_fixedAudio : entryAt(m_audioDescriptions, m_currentAudioIdx);
}

ASVideoDescription* ASFormatDescription::getVideoDesWith(int index) const { return entryAt(m_videoDescriptions, index); }

ASAudioDescription* ASFormatDescription::getAudioDesWith(int index) const { return entryAt(m_audioDescriptions, index); }

// Counts only the list, so a preset built from fixed descriptions reports 0 here while getVideoDes
// still returns its fixed one.
int ASFormatDescription::getMaxSupportVideoNum() const { return static_cast<int>(m_videoDescriptions.size()); }

int ASFormatDescription::getMaxSupportAudioNum() const { return static_cast<int>(m_audioDescriptions.size()); }

void ASFormatDescription::addVideoDescription(ASVideoDescription* description)
{
    addUnlessCodecListed(m_videoDescriptions, description);
}

void ASFormatDescription::addAudioDescription(ASAudioDescription* description)
{
    addUnlessCodecListed(m_audioDescriptions, description);
}

void ASFormatDescription::removeVideoDesWithIdx(int index) { removeAt(m_videoDescriptions, index); }

void ASFormatDescription::removeAudioDesWithIdx(int index) { removeAt(m_audioDescriptions, index); }

void ASFormatDescription::moveVideoDescription(int a, int b) { exchange(m_videoDescriptions, a, b); }

void ASFormatDescription::moveAudioDescription(int a, int b) { exchange(m_audioDescriptions, a, b); }

void ASFormatDescription::clearLists()
{
    for (ASAudioDescription* description : m_audioDescriptions)
        description->release();
    for (ASVideoDescription* description : m_videoDescriptions)
        description->release();
    m_audioDescriptions.clear();
    m_videoDescriptions.clear();
}

void ASFormatDescription::copyListsFrom(const ASFormatDescription& other)
{
    // Copied up front so that appending a preset's lists to themselves stays bounded.
    const std::vector<ASAudioDescription*> audio = other.m_audioDescriptions;
    const std::vector<ASVideoDescription*> video = other.m_videoDescriptions;
    // Each entry is a fresh copy, so the two presets never share a description, and releasing one
    // preset's entries leaves the other's intact.
    for (const ASAudioDescription* description : audio)
        m_audioDescriptions.push_back(new ASAudioDescription(*description));
    for (const ASVideoDescription* description : video)
        m_videoDescriptions.push_back(new ASVideoDescription(*description));
}

bool ASFormatDescription::readFromStorage(ASStorage* storage, int index)
{
    const std::string section = sectionName(kClassName, index);
    if (!storage || !storage->startReadSection(section.c_str()))
        return false;
    m_faceID = static_cast<int64_t>(storage->readIntForKey("m_faceID"));
    // Narrowing to int32 before the enum cast turns an all-ones value into -1 rather than a large
    // out-of-range number.
    m_formatID = static_cast<ASFormatID>(static_cast<int32_t>(storage->readIntForKey("m_formatID")));
    storage->readStringForKey("m_name", m_name, kNameSize);
    storage->readStringForKey("m_description", m_description, kDescriptionSize);
    // A damaged file may hold texts without a terminator.
    m_name[kNameSize - 1] = '\0';
    m_description[kDescriptionSize - 1] = '\0';

    // These sizes, taken before reading, mark where this section's descriptions start in the
    // lists; readSelections uses them to number the appended entries from 0.
    const int firstAudio = getMaxSupportAudioNum();
    const int firstVideo = getMaxSupportVideoNum();
    readEach(storage, m_audioDescriptions);
    readEach(storage, m_videoDescriptions);
    // Must follow readEach, because the option-list lengths of the new descriptions bound each
    // stored index.
    readSelections(storage, firstVideo, firstAudio);
    storage->endReadSection(section.c_str());
    return true;
}

void ASFormatDescription::writeToStorage(ASStorage* storage, int index)
{
    if (!storage)
        return;
    const std::string section = sectionName(kClassName, index);
    storage->startSection(section.c_str());
    // A negative face ID is stored as its 64-bit two's complement and comes back unchanged through
    // the int64 cast in readFromStorage.
    storage->writeIntForKey("m_faceID", static_cast<uint64_t>(m_faceID));
    storage->writeIntForKey("m_formatID", static_cast<uint64_t>(static_cast<int64_t>(m_formatID)));
    storage->writeStringForKey("m_name", m_name, kNameSize);
    storage->writeStringForKey("m_description", m_description, kDescriptionSize);
    writeEach(storage, m_audioDescriptions);
    writeEach(storage, m_videoDescriptions);
    // Selections go last and are numbered from 0 per list, matching the k that readSelections
    // derives as i minus the first appended index.
    writeSelections(storage);
    storage->endSection(section.c_str());
}

void ASFormatDescription::readSelections(ASStorage* storage, int firstVideo, int firstAudio)
{
    // Example: with 2 video descriptions already listed and 3 read, firstVideo is 2, so entries 2,
    // 3 and 4 look up keys with k 0, 1 and 2. A key that is absent, or not below the option count,
    // leaves that choice as the description had it.
    for (int i = firstVideo; i < getMaxSupportVideoNum(); ++i) {
        ASVideoDescription* video = m_videoDescriptions[static_cast<size_t>(i)];
        const int k = i - firstVideo;
        const int resolution = readIndex(storage, "m_resolutionSelectIdx", k, video->getResolutionMaxNum());
        const int framerate = readIndex(storage, "m_framerateSelectIdx", k, video->getFramerateListMaxNum());
        const int bitRate = readIndex(storage, "m_videoBitRateSelectIdx", k, video->getBitrateListMaxNum());
        if (resolution >= 0)
            video->setResolutionSelectIdx(resolution);
        if (framerate >= 0)
            video->setFramerateSelectIdx(framerate);
        if (bitRate >= 0)
            video->setBitRateSelectIdx(bitRate);
    }
    for (int i = firstAudio; i < getMaxSupportAudioNum(); ++i) {
        ASAudioDescription* audio = m_audioDescriptions[static_cast<size_t>(i)];
        const int k = i - firstAudio;
        const int sampleRate = readIndex(storage, "m_samplerateSelectIdx", k, audio->getSamplerateListMaxNum());
        const int channel = readIndex(storage, "m_channelSelectIdx", k, audio->getChannelLayoutListMaxNum());
        const int bitRate = readIndex(storage, "m_audioBitRateSelectIdx", k, audio->getBitrateListMaxNum());
        if (sampleRate >= 0)
            audio->setSamplerateListSelectIndex(sampleRate);
        if (channel >= 0)
            audio->setChannelLayoutListSelectIndex(channel);
        if (bitRate >= 0)
            audio->setBitRateSelectIdx(bitRate);
    }
}

void ASFormatDescription::writeSelections(ASStorage* storage) const
{
    for (size_t k = 0; k < m_videoDescriptions.size(); ++k) {
        const ASVideoDescription* video = m_videoDescriptions[k];
        const int i = static_cast<int>(k);
        writeIndex(storage, "m_resolutionSelectIdx", i, video->resolutionSelectIdx());
        writeIndex(storage, "m_framerateSelectIdx", i, video->framerateSelectIdx());
        writeIndex(storage, "m_videoBitRateSelectIdx", i, video->bitRateSelectIdx());
    }
    for (size_t k = 0; k < m_audioDescriptions.size(); ++k) {
        const ASAudioDescription* audio = m_audioDescriptions[k];
        const int i = static_cast<int>(k);
        writeIndex(storage, "m_samplerateSelectIdx", i, audio->samplerateSelectIdx());
        writeIndex(storage, "m_channelSelectIdx", i, audio->channelSelectIdx());
        writeIndex(storage, "m_audioBitRateSelectIdx", i, audio->bitRateSelectIdx());
    }
}
