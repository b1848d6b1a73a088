/*
 * Holds an input's metadata dictionary, its cover picture and its chapter list. The dictionary and
 * the picture are owned copies, freed in the destructor and copied again by the copy constructor.
 * The chapter array is only pointed at. The picture lives in an `AVPacket` that `setMetaPacket()`
 * fills with a new reference or `setMetaPicData()` fills with copied bytes. `m_pictureSize` is the
 * size reported for either.
 */
#include "ASMetadata.h"

#include <cstring>

extern "C" {
#include <libavcodec/packet.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

ASMetadata::ASMetadata() = default;

ASMetadata::ASMetadata(const AVDictionary* dictionary)
{
    // `AV_DICT_MATCH_CASE` keeps keys that differ only in case apart.
    if (dictionary)
        av_dict_copy(&m_dictionary, dictionary, AV_DICT_MATCH_CASE);
}

ASMetadata::ASMetadata(const ASMetadata& other)
    : ASObject(other), m_chapterCount(other.m_chapterCount), m_chapters(other.m_chapters)
{
    if (other.m_dictionary)
        av_dict_copy(&m_dictionary, other.m_dictionary, AV_DICT_MATCH_CASE);
    if (other.m_packet) {
        m_packet = av_packet_clone(other.m_packet);
        // When cloning fails, the copy has no picture and its size is 0 rather than the other's.
        m_pictureSize = m_packet ? other.m_pictureSize : 0;
    }
}

ASMetadata::~ASMetadata()
{
    av_packet_free(&m_packet);
    av_dict_free(&m_dictionary);
}

AVDictionary* ASMetadata::metaDic() const
{
    AVDictionary* copy = nullptr;
    if (m_dictionary)
        av_dict_copy(&copy, m_dictionary, AV_DICT_MATCH_CASE);
    return copy;
}

const char* ASMetadata::valueForKey(const char* key) const
{
    if (!key)
        return nullptr;
    // `AV_DICT_IGNORE_SUFFIX` makes this a prefix match: "tit" finds the first key beginning with
    // it, such as "title".
    const AVDictionaryEntry* entry = av_dict_get(m_dictionary, key, nullptr, AV_DICT_IGNORE_SUFFIX);
    return entry ? entry->value : nullptr;
}

void ASMetadata::metadataSetKey(const char* key, const char* value)
{
    if (key)
        av_dict_set(&m_dictionary, key, value, AV_DICT_MATCH_CASE);
}

void ASMetadata::setMetaPacket(const AVPacket* packet)
{
    // A packet without a buffer of its own points into memory we cannot keep
    // alive, so it is not accepted.
    if (!packet || !packet->buf)
        return;
    AVPacket* reference = av_packet_clone(packet);
    if (!reference)
        return;
    // The old picture is freed only after the clone succeeded, so a failed clone keeps the
    // previous picture.
    av_packet_free(&m_packet);
    m_packet = reference;
    m_pictureSize = reference->size;
}

const AVPacket* ASMetadata::metaPacket() const { return m_packet; }

void ASMetadata::setMetaPicData(const uint8_t* bytes, int size)
{
    if (!bytes || size <= 0)
        return;
    if (!m_packet) {
        m_packet = av_packet_alloc();
        if (!m_packet)
            return;
    }
    // An existing packet is reused: its old buffer is dropped before a new one of `size` bytes is
    // allocated.
    av_packet_unref(m_packet);
    if (av_new_packet(m_packet, size) < 0) {
        // After a failed allocation the packet is left empty and the size reads 0.
        m_pictureSize = 0;
        return;
    }
    memcpy(m_packet->data, bytes, size);
    m_pictureSize = size;
}

const uint8_t* ASMetadata::metaPicData() const { return m_packet ? m_packet->data : nullptr; }

int ASMetadata::metaPicDataSize() const { return m_packet ? m_pictureSize : 0; }

// Negative counts are stored as 0, so `getChaptertTime()` then finds no chapter.
void ASMetadata::setNumChapter(int count) { m_chapterCount = count < 0 ? 0 : count; }

int ASMetadata::numChapters() const { return m_chapterCount; }

void ASMetadata::setChapters(AVChapter** chapters) { m_chapters = chapters; }

uint64_t ASMetadata::getChaptertTime(int index) const
{
    if (index < 0 || index >= m_chapterCount || !m_chapters || !m_chapters[index])
        return UINT64_MAX;
    const AVChapter* chapter = m_chapters[index];
    // A zero denominator would divide by zero, so such a chapter counts as missing.
    if (chapter->time_base.den == 0)
        return UINT64_MAX;
    // Multiplying before dividing keeps precision. With start 135000 and time base 1/90000 the
    // result is 135000/90000, truncated to 1 second.
    return static_cast<uint64_t>(chapter->start * chapter->time_base.num / chapter->time_base.den);
}
