#pragma once

#include <initializer_list>
#include <vector>

#include "ASCodecID.h"
#include "ASFormatID.h"
#include "ASObject.h"

class ASCodecMeta;

// A container and the codecs it may carry, in the order presets offer them.
// The format meta owns one reference on each of its codec metas and releases
// them when it dies; the codec metas it hands out are borrowed.
class ASFormatMeta : public ASObject {
public:
    // New meta for `formatID`; values without a class of their own get the
    // MP4 tables but report `formatID` unchanged. One reference, owned by the
    // caller. Never null.
    static ASFormatMeta* formatMetaFromID(ASFormatID formatID);

    // Sharing codec metas between two format metas would need reference
    // bookkeeping nobody asks for; format metas are built, read and released.
    ASFormatMeta(const ASFormatMeta&) = delete;
    ASFormatMeta& operator=(const ASFormatMeta&) = delete;
    ~ASFormatMeta() override;

    ASFormatID formatID() const { return m_formatID; }
    // Static texts. extension() is null for a container without a file
    // extension of its own (M4A).
    const char* name() const { return m_name; }
    const char* description() const { return m_description; }
    const char* extension() const { return m_extension; }

    int audioCodecSize() const;
    int videoCodecSize() const;

    // Codec meta at `index`, borrowed (valid while the format meta lives).
    // An index outside the list gives null rather than reading past it.
    ASCodecMeta* audioCodec(int index) const;
    ASCodecMeta* videoCodec(int index) const;
    // The first listed codec meta that reports `codecID`, borrowed; null when
    // the container does not carry that codec.
    ASCodecMeta* audioCodec(ASCodecID codecID) const;
    ASCodecMeta* videoCodec(ASCodecID codecID) const;

protected:
    // Builds one codec meta per listed identifier, in order.
    ASFormatMeta(ASFormatID formatID, const char* name, const char* description, const char* extension,
                 std::initializer_list<ASCodecID> audioCodecs, std::initializer_list<ASCodecID> videoCodecs);

private:
    ASFormatID m_formatID;
    const char* m_name;
    const char* m_description;
    const char* m_extension;
    std::vector<ASCodecMeta*> m_audioCodecs;
    std::vector<ASCodecMeta*> m_videoCodecs;
};
