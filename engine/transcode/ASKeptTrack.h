#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ASAudioRechunker.h"
#include "ASFFmpegPointers.h"
#include "ASTranscodingSource.h"

extern "C" {
#include <libavutil/rational.h>
}

struct AVCodecParameters;
struct AVOutputFormat;
struct AVStream;
struct SwrContext;

// One extra track of an output besides its main audio: a further audio
// track of the source, decoded and encoded as the main audio is, or a text
// subtitle track turned into the container's text format. Its packets come
// from the source's kept queue (ASIOSource::keepStream) and are put on the
// output's timeline: shifted by the window start, cut at its end.
//
// Owned by the destination; opened on the caller's thread, then fed on the
// destination's feeding thread only.
class ASKeptTrack {
public:
    // Hands an audio frame in the encoder's format on to be encoded (null:
    // drain the encoder). 0 or more, negative stops.
    using EncodeFrame = std::function<int(AVFrame*)>;
    // Hands an encoded packet on to the muxer.
    using WritePacket = std::function<int(AVPacketPtr)>;

    // `stream` is the source's container index with its packets' time
    // base; `clockStart` (ticks) is taken off its timestamps, as the main
    // streams' frames have their start taken off.
    ASKeptTrack(const void* owner, unsigned stream, AVRational timeBase, int64_t clockStart);
    ~ASKeptTrack();
    ASKeptTrack(const ASKeptTrack&) = delete;
    ASKeptTrack& operator=(const ASKeptTrack&) = delete;

    unsigned sourceStream() const { return m_sourceStream; }
    ASMediaType type() const { return m_type; }

    // Opens the decoder for `parameters` and an encoder with the settings
    // of `model` (the main audio encoder). False with the reason.
    bool openAudio(const AVCodecParameters* parameters, const AVCodecContext* model, bool globalHeader,
                   std::string* reason);
    // Whether a subtitle codec's packets carry text (not pictures).
    static bool isTextSubtitle(int codecID);
    // The text format `muxer` takes for a text subtitle of `codecID`: the
    // same when it can, else SubRip, its own default, ASS, mov_text or
    // WebVTT; 0 when it takes no text subtitles.
    static int textFormatFor(const AVOutputFormat* muxer, int codecID);
    // Opens the decoder for `parameters` and an encoder for `outputCodec`.
    bool openSubtitle(const AVCodecParameters* parameters, int outputCodec, bool globalHeader, std::string* reason);

    // The encoder (borrowed) and the output stream, once added.
    AVCodecContext* encoder() const { return m_encoder.get(); }
    AVStream* stream() const { return m_stream; }
    void setStream(AVStream* stream) { m_stream = stream; }

    // Decodes `packet` (timestamps in the source stream's time base) and
    // hands on what falls into [start, end) of the source's timeline (end
    // 0: no end), in ticks. Negative when encoding or writing failed.
    int feed(const AVPacket* packet, int64_t start, int64_t end, const EncodeFrame& encode,
             const WritePacket& write);
    // Drains the decoder and the sound held back (window of the last feed);
    // the encoder is drained by the caller.
    int finish(const EncodeFrame& encode);

private:
    int decodeAudio(const AVPacket* packet, int64_t start, int64_t end, const EncodeFrame& encode);
    int takeAudioFrame(AVFrame* frame, int64_t start, int64_t end, const EncodeFrame& encode);
    // `frame` null drains the resampler.
    int convertAudio(const AVFrame* frame, const EncodeFrame& encode);
    bool openResampler(const AVFrame* frame);
    int decodeSubtitle(const AVPacket* packet, int64_t start, int64_t end, const WritePacket& write);
    int64_t ticks(int64_t stamp) const;
    bool openDecoder(const AVCodecParameters* parameters, std::string* reason);

    const void* m_owner;
    const unsigned m_sourceStream;
    const AVRational m_timeBase;
    const int64_t m_clockStart;
    ASMediaType m_type = ASMediaTypeAudio;
    AVCodecContextPtr m_decoder;
    AVCodecContextPtr m_encoder;
    AVStream* m_stream = nullptr;
    SwrContext* m_resampler = nullptr;
    ASAudioRechunker m_rechunker;
    AVFramePtr m_decoded;
    std::vector<uint8_t> m_subtitleBuffer;
    int64_t m_start = 0;
    int64_t m_end = 0;
    bool m_started = false;
    bool m_ended = false;
};
