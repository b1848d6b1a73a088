#pragma once

#include <cstdint>
#include <vector>

#include "ASFormatID.h"
#include "ASObject.h"
#include "ASStorageObject.h"
#include "ASTrackSelection.h"

class ASAudioDescription;
class ASVideoDescription;

// One output preset: a container, candidate video and audio descriptions
// (each with its option lists; one candidate of each kind is current), a
// name, a description text and an icon (face ID in the image resources).
// Created with one reference, owned by the creator. The preset holds one
// reference on every description it lists and on its fixed descriptions.
//
// Persisted as the section "ASFormatDescription_<index>": "m_faceID",
// "m_formatID", "m_name" (128 bytes), "m_description" (512 bytes), the audio
// descriptions "ASAudioDescription_0", ..., then the video descriptions
// "ASVideoDescription_0", .... The option choices of each description (its
// select indices) follow as integer keys written only when not 0:
// "m_resolutionSelectIdx_<k>", "m_framerateSelectIdx_<k>",
// "m_videoBitRateSelectIdx_<k>" for video description k and
// "m_samplerateSelectIdx_<k>", "m_channelSelectIdx_<k>",
// "m_audioBitRateSelectIdx_<k>" for audio description k. They let a shipped
// preset pre-select a resolution, frame rate or bit rate; readers that do
// not know them see "Auto" instead. Fixed descriptions, current indices and
// qualities are not written.
class ASFormatDescription : public ASObject, public ASStorageObject {
public:
    static constexpr int kNameSize = 128;
    static constexpr int kDescriptionSize = 512;

    // Everything empty or 0.
    ASFormatDescription();
    ASFormatDescription(const char* name, const char* description, int64_t faceID, ASFormatID formatID);
    // The fixed descriptions are copies of the given ones (either may be
    // null); name and description empty, face ID 0.
    ASFormatDescription(const ASVideoDescription* video, const ASAudioDescription* audio, ASFormatID formatID);
    // Copies name, description, face ID, format ID, current indices,
    // qualities and a new copy of every listed description; no fixed ones.
    ASFormatDescription(const ASFormatDescription& other);
    // Copies name, description, face ID, format ID and qualities, drops the
    // fixed descriptions, sets both current indices to 0 and appends copies
    // of the other preset's descriptions to its own lists.
    ASFormatDescription& operator=(const ASFormatDescription& other);
    ~ASFormatDescription() override;

    // Same name, description, face ID and format ID.
    bool operator==(const ASFormatDescription& other) const;
    bool operator!=(const ASFormatDescription& other) const { return !(*this == other); }

    const char* getName() const { return m_name; }
    // Copies at most 127 characters; null clears.
    void setName(const char* name);
    const char* getDescription() const { return m_description; }
    // Copies at most 511 characters; null clears.
    void setDescription(const char* description);
    int64_t getFaceID() const { return m_faceID; }
    void setFaceID(int64_t faceID) { m_faceID = faceID; }
    ASFormatID getFormatID() const { return m_formatID; }
    int getAudioQuality() const { return m_audioQuality; }
    void setAudioQuality(int quality) { m_audioQuality = quality; }
    int getVideoQuality() const { return m_videoQuality; }
    void setVideoQuality(int quality) { m_videoQuality = quality; }
    // Encode every stream even where the source's could be kept as it is.
    // Off by default; a choice of the copy an item converts with, copied
    // with it but neither stored nor compared.
    bool reencodeAlways() const { return m_reencodeAlways; }
    void setReencodeAlways(bool always) { m_reencodeAlways = always; }
    // Which audio and subtitle tracks of the source the output keeps. A
    // choice of the copy an item converts with, like reencodeAlways.
    const ASTrackSelection& trackSelection() const { return m_tracks; }
    ASTrackSelection& trackSelection() { return m_tracks; }
    // The setters do not check the range.
    int getCurrentAudioIdx() const { return m_currentAudioIdx; }
    void setCurrentAudioIdx(int index) { m_currentAudioIdx = index; }
    int getCurrentVideoIdx() const { return m_currentVideoIdx; }
    void setCurrentVideoIdx(int index) { m_currentVideoIdx = index; }

    // Output file extension for the format ID ("mp4" for unknown IDs).
    // Static text.
    const char* getExtension() const;

    // The fixed description when there is one, else the current entry of the
    // list; null when the list is empty or the current index is off it.
    // Borrowed.
    ASVideoDescription* getVideoDes() const;
    ASAudioDescription* getAudioDes() const;
    // Borrowed; null off the list.
    ASVideoDescription* getVideoDesWith(int index) const;
    ASAudioDescription* getAudioDesWith(int index) const;
    int getMaxSupportVideoNum() const;
    int getMaxSupportAudioNum() const;

    // Take over the caller's reference. A description whose codec is
    // already listed is released instead of added.
    void addVideoDescription(ASVideoDescription* description);
    void addAudioDescription(ASAudioDescription* description);
    // Release and remove the entry (off the list: nothing).
    void removeVideoDesWithIdx(int index);
    void removeAudioDesWithIdx(int index);
    // Exchange two entries (either off the list: nothing).
    void moveVideoDescription(int a, int b);
    void moveAudioDescription(int a, int b);

    // Absent section: false. Appends the stored descriptions to the lists
    // (never clears them); a missing format ID gives -1, a missing face ID
    // all ones (-1).
    bool readFromStorage(ASStorage* storage, int index) override;
    void writeToStorage(ASStorage* storage, int index) override;

private:
    void clearLists();
    void copyListsFrom(const ASFormatDescription& other);
    void readSelections(ASStorage* storage, int firstVideo, int firstAudio);
    void writeSelections(ASStorage* storage) const;

    ASVideoDescription* m_fixedVideo = nullptr;
    ASAudioDescription* m_fixedAudio = nullptr;
    int m_currentAudioIdx = 0;
    int m_currentVideoIdx = 0;
    std::vector<ASAudioDescription*> m_audioDescriptions;
    std::vector<ASVideoDescription*> m_videoDescriptions;
    char m_name[kNameSize] = {};
    char m_description[kDescriptionSize] = {};
    int64_t m_faceID = 0;
    ASFormatID m_formatID = ASFormatIDMP4;
    int m_audioQuality = 0;
    int m_videoQuality = 0;
    bool m_reencodeAlways = false;
    ASTrackSelection m_tracks;
};
