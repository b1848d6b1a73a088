#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>

#include "ASCriticalSection.h"
#include "ASObject.h"
#include "ASVideoOrientation.h"

class ASMetadata;
struct AVCodec;
struct AVCodecContext;
struct AVCodecParameters;
struct AVPacket;
struct AVRational;

// The demultiplexing layer under a demuxer source: owns the input, knows its
// streams and which video, audio and subtitle stream is current, and hands
// out the compressed packets of each current stream from a queue of its own.
//
// Reading is demand-driven: whoever asks for a packet of one stream reads the
// input until such a packet comes, parking packets of the other current
// streams in their queues and dropping those of streams nobody decodes.
// After a seek every queue receives the shared seek marker, so that each
// decoder knows where to flush.
//
// Stream indices are container indices unless a method says "per-type
// ordinal". Times are ASTimebase ticks unless a stream time base is named.
//
// Threads: the packet hand-out is called concurrently by several decoders
// (the conversion worker, the decode-ahead thread); each queue has its own
// lock and subclasses serialise their reads of the input.
class ASIOSource : public ASObject {
public:
    ASIOSource() = default;
    // Frees every queued packet.
    ~ASIOSource() override;

    // Reads the input until a packet of `stream` arrives; packets of other
    // current streams are parked with attachPacketAtIndex(). A new packet
    // (caller frees it with av_packet_free), or null at the end or on a read
    // error. Any thread.
    virtual const AVPacket* getPacketAtIndex(unsigned stream) = 0;
    // Borrowed parameters of the current stream of that kind, or null.
    virtual AVCodecParameters* getVideoCodecParameters() = 0;
    virtual AVCodecParameters* getAudioCodecParameters() = 0;
    virtual AVCodecParameters* getSubtitleCodecParameters() = 0;
    // New, unopened decoder context for the current stream of that kind
    // (caller frees it with avcodec_free_context), or null.
    virtual AVCodecContext* getVideoCodecContext() = 0;
    virtual AVCodecContext* getAudioCodecContext() = 0;
    virtual AVCodecContext* getSubtitleCodecContext() = 0;
    // The decoder for the current stream of that kind, or null.
    virtual const AVCodec* getVideoCodecDecoder() = 0;
    virtual const AVCodec* getAudioCodecDecoder() = 0;
    virtual const AVCodec* getSubtitleCodecDecoder() = 0;
    // Non-zero when getPalette() supplies the subtitle palette (DVD titles).
    virtual unsigned char getSubtitlePalleteSet() { return 0; }
    // Borrowed palette of 16 colours as 0xRRGGBB, or null. Handed to the
    // DVD subtitle decoder when getSubtitlePalleteSet() is non-zero.
    virtual unsigned int* getPalette() { return nullptr; }
    // Borrowed parameters of stream `stream`.
    virtual AVCodecParameters* codecParametersAtIndex(unsigned stream) = 0;
    // True once `stream` has delivered everything.
    virtual bool streamHasDecodeEnd(unsigned stream) = 0;
    // Makes `stream` current and drops what is queued for the previous one.
    virtual void setCurrentVideoStream(unsigned stream);
    virtual void setCurrentAudioStream(unsigned stream);
    virtual void setCurrentSubtitleStream(unsigned stream);
    // Container index of the current stream of that kind, -1 for none.
    virtual int getCurrentVideoStream() const;
    virtual int getCurrentAudioStream() const;
    virtual int getCurrentSubtitleStream() const;
    // Repositions the input to `time`; on success every queue holds just the
    // seek marker and the end flags are cleared. False leaves all unchanged.
    virtual bool seekTo(int64_t time) = 0;
    // Borrowed; built on first request.
    virtual ASMetadata* metaData() = 0;
    virtual int64_t getFileDuration() = 0;
    // Borrowed time base of `stream`, or null.
    virtual const AVRational* getTimeBase(unsigned stream) = 0;
    // In the stream's time base.
    virtual int64_t getStreamStartTime(unsigned stream) = 0;
    // 0 or more on success, else a negative FFmpeg error. `flag` is passed
    // on by the demuxer source; what it means is the subclass's.
    virtual int openIOSource(bool flag) = 0;
    virtual int getVideoFrameRateNum() = 0;
    virtual int getVideoFrameRateDen() = 0;
    // Borrowed texts.
    virtual const char* sourceName() const = 0;
    virtual const char* sourceUrl() const = 0;
    // Borrowed language code of `stream`, or null.
    virtual const char* getStreamLanguage(unsigned stream) = 0;
    virtual unsigned getNumberOfStream() = 0;
    virtual unsigned getNumberOfAudioStream() = 0;
    virtual unsigned getNumberOfVideoStream() = 0;
    virtual unsigned getNumberOfSubpicStream() = 0;
    // Gain in dB to apply to audio `stream`; 0 for none.
    virtual int GetAudioGainValue(unsigned /*stream*/) { return 0; }
    // Per-type ordinal -> container index, and back.
    virtual unsigned convertVideoStreamIndexToAll(unsigned ordinal) = 0;
    virtual unsigned convertAudioStreamIndexToAll(unsigned ordinal) = 0;
    virtual unsigned convertSubStreamIndexToAll(unsigned ordinal) = 0;
    virtual unsigned convertAllIndexToVideoStream(unsigned stream) = 0;
    virtual unsigned convertAllIndexToAudioStream(unsigned stream) = 0;
    virtual unsigned convertAllIndexToSubStream(unsigned stream) = 0;
    // Borrowed short name of the demuxer.
    virtual const char* inputFormatName() = 0;
    // Borrowed value of the tag `key` ("title", "language" ...) of `stream`,
    // or null when the stream has no such tag.
    virtual const char* getStreamTag(unsigned /*stream*/, const char* /*key*/) { return nullptr; }
    // How `stream`'s pictures are turned for display (from its display
    // matrix); upright when it has none.
    virtual ASVideoOrientation getStreamOrientation(unsigned /*stream*/) { return ASVideoOrientation(); }
    // Why the input could not be read past its first seconds (damaged
    // sectors of a disc, say), in words for the user; empty when it could.
    virtual std::string readFailure() { return {}; }
    // Whether `stream`'s pictures come at one steady rate (its average rate
    // is its base rate), as far as the input tells; true when it cannot.
    virtual bool hasSteadyFrameRate(unsigned /*stream*/) { return true; }

    // The next packet of the current stream of that kind: the oldest queued
    // one, else one read from the input. Null when no stream of that kind is
    // current or the stream has ended (which sets its end flag). The caller
    // frees real packets with av_packet_free; the seek marker is never freed.
    // Any thread.
    const AVPacket* getCurrentVideoPacket();
    const AVPacket* getCurrentAudioPacket();
    const AVPacket* getCurrentSubPacket();
    // True for the seek marker.
    static bool isSeekPacket(const AVPacket* packet);
    // Queues `packet` for whichever current stream `stream` is and takes it
    // over; a packet of a stream that is not current is freed.
    void attachPacketAtIndex(unsigned stream, const AVPacket* packet);
    // Appends the seek marker to the subtitle, video and audio queues.
    void attachSeekPacket();
    // Whether keepStream() gets the packets of streams that are not
    // current (a DVD title demultiplexes its current streams only).
    virtual bool keepsOtherStreams() const { return false; }
    // Keeps the packets of `stream`, which no decoder of this source reads
    // (an extra track a conversion writes), in a queue of its own instead of
    // dropping them. They are parked as the current streams are read; the
    // input is never read for them alone. Any thread.
    void keepStream(unsigned stream);
    // Drops the kept queues and keeps nothing any more. Any thread.
    void stopKeepingStreams();
    // The oldest packet parked for kept `stream` (new; the caller frees it
    // with av_packet_free), or null when none is waiting. Any thread.
    AVPacket* takeKeptPacket(unsigned stream);
    // Empty the queues (kept ones included), freeing real packets.
    void clearAllStreamPacketVector();
    void clearVideoStreamPacketVector();
    void clearAudioStreamPacketVector();
    void clearSubtitleStreamPacketVector();

protected:
    // The oldest packet queued for `stream` when it is a current stream, else
    // null. Readers call it while holding their read lock, so that a packet
    // parked by another reader in the meantime is not overtaken.
    const AVPacket* takeQueuedPacketAtIndex(unsigned stream);

    std::atomic<bool> videoEnded{false};
    std::atomic<bool> audioEnded{false};

private:
    struct PacketQueue {
        ASCriticalSection lock;
        std::deque<const AVPacket*> packets;
    };

    static const AVPacket* seekMarker();
    static const AVPacket* takeFront(PacketQueue& queue);
    static void clearQueue(PacketQueue& queue);
    static void appendToQueue(PacketQueue& queue, const AVPacket* packet);
    const AVPacket* currentPacket(PacketQueue& queue, int stream, std::atomic<bool>* ended);
    PacketQueue* queueForStream(unsigned stream);
    bool parkKeptPacket(unsigned stream, const AVPacket* packet);

    PacketQueue m_videoQueue;
    PacketQueue m_audioQueue;
    PacketQueue m_subtitleQueue;
    std::atomic<int> m_currentVideoStream{-1};
    std::atomic<int> m_currentAudioStream{-1};
    std::atomic<int> m_currentSubtitleStream{-1};
    // Guards the map; each queue has its own lock as well.
    ASCriticalSection m_keptLock;
    std::map<unsigned, std::unique_ptr<PacketQueue>> m_kept;
};
