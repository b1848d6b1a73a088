#pragma once

#include <functional>

#include "ASFFmpegPointers.h"
#include "ASFormatID.h"

class ASMetadata;
struct AVStream;

// The source's cover picture in the output. MP3, MP4/MOV and FLAC carry it
// as an attached picture through a Motion JPEG encoder of 600 x 600; Matroska
// as an attachment stored with the header; other containers take none (they
// would refuse the whole file over a picture stream they cannot carry).
//
// Part of one destination; its feeding thread only.
class ASCoverArt {
public:
    // Makes a stream for an opened encoder; null when it cannot.
    using AllocStream = std::function<AVStream*(AVCodecContext*)>;

    // `owner` names the object in diagnostic lines.
    explicit ASCoverArt(const void* owner) : m_owner(owner) {}

    // Opens the picture encoder; whether the container takes the picture is
    // decided in addStream. `output` decides the global-header flag. A
    // failure costs only the cover.
    void openEncoder(const AVFormatContext* output);
    // Adds the stream or the attachment for `metadata`'s picture.
    void addStream(AVFormatContext* output, const ASMetadata& metadata, const AllocStream& allocStream);
    // Writes the encoded picture (the caller keeps `packet`): -1 without a
    // cover stream, else the write result.
    int writePacket(AVFormatContext* output, const AVPacket* packet);
    // The encoded picture as the muxer takes it, in `prepared` (left empty
    // for an attachment, which the header carries): 0, or -1 without a
    // cover stream, or an FFmpeg error.
    int preparePacket(const AVPacket* packet, AVPacketPtr* prepared) const;
    void reset();

    // Borrowed; null when there is none.
    AVCodecContext* encoder() const { return m_encoder.get(); }
    AVStream* stream() const { return m_stream; }
    // Whether the encoder's stream needs flushing at the end.
    bool hasEncodedStream() const { return m_encoder && m_stream && !m_isAttachment; }

private:
    void addAttachment(AVFormatContext* output, const ASMetadata& metadata);

    const void* m_owner;
    AVCodecContextPtr m_encoder;
    AVStream* m_stream = nullptr;
    bool m_isAttachment = false;
};
