#pragma once

#include <cstdint>

#include "ASObject.h"

struct AVChapter;
struct AVDictionary;
struct AVPacket;

// What an input says about itself: its metadata dictionary (title, artist ...),
// its cover picture as an already encoded packet, and its chapters.
// Not locked: built once by its source, then only read.
class ASMetadata : public ASObject {
public:
    ASMetadata();
    // Copies `dictionary` (null gives an empty one); the caller keeps its own.
    explicit ASMetadata(const AVDictionary* dictionary);
    // Copies the dictionary and the picture; the chapters are shared.
    ASMetadata(const ASMetadata& other);
    ASMetadata& operator=(const ASMetadata&) = delete;
    ~ASMetadata() override;

    // New copy of the dictionary; the caller frees it with av_dict_free.
    AVDictionary* metaDic() const;
    // Borrowed value of the first key starting with `key`, or null.
    const char* valueForKey(const char* key) const;
    void metadataSetKey(const char* key, const char* value);

    // Keeps a new reference to `packet` when it owns a buffer; otherwise the
    // call is ignored. The caller keeps its own packet.
    void setMetaPacket(const AVPacket* packet);
    // Borrowed; null without a picture.
    const AVPacket* metaPacket() const;
    // Stores a copy of `size` bytes as the picture.
    void setMetaPicData(const uint8_t* bytes, int size);
    // Borrowed picture bytes, or null.
    const uint8_t* metaPicData() const;
    int metaPicDataSize() const;

    void setNumChapter(int count);
    int numChapters() const;
    // Borrowed: the chapters stay the input's and are valid while it is open.
    void setChapters(AVChapter** chapters);
    // Start of chapter `index` in whole seconds; UINT64_MAX when there is no
    // such chapter.
    uint64_t getChaptertTime(int index) const;

private:
    AVDictionary* m_dictionary = nullptr;
    AVPacket* m_packet = nullptr;
    int m_pictureSize = 0;
    int m_chapterCount = 0;
    AVChapter** m_chapters = nullptr;
};
