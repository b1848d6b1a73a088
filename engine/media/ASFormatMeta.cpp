/*
 * Builds format metas from identifiers and answers codec lookups on them. formatMetaFromID picks
 * the subclass. Each subclass constructor passes its texts and codec identifier lists to the
 * protected constructor, which makes one codec meta per identifier through
 * ASCodecMeta::ASCodecMetaFromID and keeps the reference it returns. The accessors read those two
 * lists without adding references, and the destructor drops every reference. A duplicate
 * identifier in a list yields two separate codec metas, and lookup by identifier returns the
 * first.
 */
#include "ASFormatMeta.h"

#include <cstddef>

#include "ASCodecMeta.h"

#include "ASFormat3GPMeta.h"
#include "ASFormatAACMeta.h"
#include "ASFormatAC3Meta.h"
#include "ASFormatAIFFMeta.h"
#include "ASFormatALACMeta.h"
#include "ASFormatAMRMeta.h"
#include "ASFormatAUMeta.h"
#include "ASFormatAVIMeta.h"
#include "ASFormatDPGMeta.h"
#include "ASFormatDVMeta.h"
#include "ASFormatFLVMeta.h"
#include "ASFormatM4AMeta.h"
#include "ASFormatM4VMeta.h"
#include "ASFormatMKAMeta.h"
#include "ASFormatMKVMeta.h"
#include "ASFormatMOVMeta.h"
#include "ASFormatMP3Meta.h"
#include "ASFormatMP4Meta.h"
#include "ASFormatMPGDVDMeta.h"
#include "ASFormatMPGMeta.h"
#include "ASFormatOGGMeta.h"
#include "ASFormatTSMeta.h"
#include "ASFormatWAVMeta.h"
#include "ASFormatWEBMMeta.h"
#include "ASFormatWMAMeta.h"
#include "ASFormatWMVMeta.h"

namespace {

// The negative test comes before the size_t cast, so -1 gives null instead of wrapping to a huge
// index; index 2 on a two-entry list also gives null.
ASCodecMeta* codecAt(const std::vector<ASCodecMeta*>& codecs, int index)
{
    if (index < 0 || static_cast<size_t>(index) >= codecs.size())
        return nullptr;
    return codecs[static_cast<size_t>(index)];
}

// Scans in list order, so the earlier of two entries with the same identifier wins; an empty list
// gives null.
ASCodecMeta* codecWithID(const std::vector<ASCodecMeta*>& codecs, ASCodecID codecID)
{
    for (ASCodecMeta* codec : codecs) {
        if (codec->getCodecID() == codecID)
            return codec;
    }
    return nullptr;
}

} // namespace

ASFormatMeta* ASFormatMeta::formatMetaFromID(ASFormatID formatID)
{
    // The int cast lets the switch take any stored number; every value without a case,
    // ASFormatIDMP4 included, reaches the default branch.
    switch (static_cast<int>(formatID)) {
    case ASFormatIDMP3: return new ASFormatMP3Meta(formatID);
    case ASFormatIDMOV: return new ASFormatMOVMeta(formatID);
    case ASFormatIDWEBM: return new ASFormatWEBMMeta(formatID);
    case ASFormatIDMKV: return new ASFormatMKVMeta(formatID);
    case ASFormatIDAVI: return new ASFormatAVIMeta(formatID);
    case ASFormatIDTS: return new ASFormatTSMeta(formatID);
    case ASFormatIDWMV: return new ASFormatWMVMeta(formatID);
    case ASFormatIDMPG: return new ASFormatMPGMeta(formatID);
    case ASFormatID3GP: return new ASFormat3GPMeta(formatID);
    case ASFormatIDDPG: return new ASFormatDPGMeta(formatID);
    case ASFormatIDFLV: return new ASFormatFLVMeta(formatID);
    case ASFormatIDDVD: return new ASFormatMPGDVDMeta(formatID);
    case ASFormatIDAAC: return new ASFormatAACMeta(formatID);
    case ASFormatIDWMA: return new ASFormatWMAMeta(formatID);
    case ASFormatIDOGG: return new ASFormatOGGMeta(formatID);
    case ASFormatIDAIFF: return new ASFormatAIFFMeta(formatID);
    case ASFormatIDWAV: return new ASFormatWAVMeta(formatID);
    case ASFormatIDAC3: return new ASFormatAC3Meta(formatID);
    case ASFormatIDDV: return new ASFormatDVMeta(formatID);
    case ASFormatIDM4V: return new ASFormatM4VMeta(formatID);
    case ASFormatIDM4A: return new ASFormatM4AMeta(formatID);
    case ASFormatIDFLAC: return new ASFormatALACMeta(formatID);
    case ASFormatIDAMR: return new ASFormatAMRMeta(formatID);
    case ASFormatIDMKA: return new ASFormatMKAMeta(formatID);
    case ASFormatIDAU: return new ASFormatAUMeta(formatID);
    // The default keeps formatID, so 50 gives the MP4 codecs while formatID() still reports 50.
    default: return new ASFormatMP4Meta(formatID);
    }
}

// The text pointers are stored, not copied, so they must outlive the meta; the subclasses pass
// string literals.
ASFormatMeta::ASFormatMeta(ASFormatID formatID, const char* name, const char* description, const char* extension,
                           std::initializer_list<ASCodecID> audioCodecs,
                           std::initializer_list<ASCodecID> videoCodecs)
    : m_formatID(formatID), m_name(name), m_description(description), m_extension(extension)
{
    // Audio is filled before video, each in the given order, which is the order the index
    // accessors return. An empty list, such as AAC's video, leaves its vector empty, so its size
    // is 0 and every index gives null.
    for (ASCodecID codecID : audioCodecs)
        m_audioCodecs.push_back(ASCodecMeta::ASCodecMetaFromID(codecID));
    for (ASCodecID codecID : videoCodecs)
        m_videoCodecs.push_back(ASCodecMeta::ASCodecMetaFromID(codecID));
}

// Releases the one reference taken per entry in the constructor; a codec meta that a caller
// retained on its own lives on.
ASFormatMeta::~ASFormatMeta()
{
    for (ASCodecMeta* codec : m_audioCodecs)
        codec->release();
    for (ASCodecMeta* codec : m_videoCodecs)
        codec->release();
}

// These counts bound the valid indexes of audioCodec(int) and videoCodec(int): 0 up to count minus
// 1.
int ASFormatMeta::audioCodecSize() const { return static_cast<int>(m_audioCodecs.size()); }
int ASFormatMeta::videoCodecSize() const { return static_cast<int>(m_videoCodecs.size()); }

ASCodecMeta* ASFormatMeta::audioCodec(int index) const { return codecAt(m_audioCodecs, index); }
ASCodecMeta* ASFormatMeta::videoCodec(int index) const { return codecAt(m_videoCodecs, index); }

// A codec the container does not list gives null; for example, videoCodec on MP3 always gives null
// because its video list is empty.
ASCodecMeta* ASFormatMeta::audioCodec(ASCodecID codecID) const { return codecWithID(m_audioCodecs, codecID); }
ASCodecMeta* ASFormatMeta::videoCodec(ASCodecID codecID) const { return codecWithID(m_videoCodecs, codecID); }
