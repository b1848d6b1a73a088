#pragma once

#include <memory>

#include "ASIOSource.h"

struct AVFormatContext;
struct AVIOContext;

// An ASIOSource over a local file. The path is opened strictly as a file:
// "pipe:0", "file:x.mp4" or "http://..." name files of that name, never
// standard input, another file or the network. A source may instead read
// through a caller's I/O context (memory, for instance).
// Create, call openIOSource(), release when done; the destructor closes the
// input. Every read and seek of the input happens under one lock, so
// decoders on different threads may ask for packets at the same time.
class ASFileIOSource : public ASIOSource {
public:
    static constexpr size_t kMaxPathLength = 4096;
    // openIOSource() of a path that is no regular file (a folder, a FIFO, a
    // device, a socket): refused before anything opens it, since a FIFO would
    // wait for a writer for ever. ASLocalFile tells why.
    static constexpr int kNotRegularFile = -22;

    // Copies `path` (up to 4095 bytes); nothing is opened yet.
    explicit ASFileIOSource(const char* path);
    // Reads through `io` (borrowed; it must outlive the source) instead of a
    // file; `name` stands for the path (its extension helps the probe).
    ASFileIOSource(AVIOContext* io, const char* name);
    ~ASFileIOSource() override;

    const AVPacket* getPacketAtIndex(unsigned stream) override;
    AVCodecParameters* getVideoCodecParameters() override;
    AVCodecParameters* getAudioCodecParameters() override;
    AVCodecParameters* getSubtitleCodecParameters() override;
    AVCodecContext* getVideoCodecContext() override;
    AVCodecContext* getAudioCodecContext() override;
    AVCodecContext* getSubtitleCodecContext() override;
    const AVCodec* getVideoCodecDecoder() override { return m_videoDecoder; }
    const AVCodec* getAudioCodecDecoder() override { return m_audioDecoder; }
    const AVCodec* getSubtitleCodecDecoder() override { return m_subtitleDecoder; }
    // Borrowed; null when `stream` is out of range.
    AVCodecParameters* codecParametersAtIndex(unsigned stream) override;
    // Out-of-range streams have ended. The current subtitle stream has ended
    // when the input has been read to its end.
    bool streamHasDecodeEnd(unsigned stream) override;
    // An index not below the stream count selects none.
    void setCurrentVideoStream(unsigned stream) override;
    void setCurrentAudioStream(unsigned stream) override;
    void setCurrentSubtitleStream(unsigned stream) override;
    // Seeks backwards to the key frame at or before `time` on the current
    // video stream, or on the audio stream when the video is a cover picture.
    // Going back to 0 also works on inputs without timestamps.
    bool seekTo(int64_t time) override;
    ASMetadata* metaData() override;
    // Microseconds, as the container reports it.
    int64_t getFileDuration() override;
    const AVRational* getTimeBase(unsigned stream) override;
    // 0 when `stream` is out of range.
    int64_t getStreamStartTime(unsigned stream) override;
    // Opens the input and picks the best audio, video and subtitle streams.
    // A negative FFmpeg error when the input cannot be opened, or
    // kNotRegularFile (no stream is current then); otherwise the result of
    // probing the stream information.
    int openIOSource(bool flag) override;
    // r_frame_rate of the current video stream; 0 without one.
    int getVideoFrameRateNum() override;
    int getVideoFrameRateDen() override;
    // The part of the path after its last backslash; null when there is none.
    const char* sourceName() const override;
    const char* sourceUrl() const override { return m_sourceUrl; }
    const char* getStreamLanguage(unsigned stream) override;
    unsigned getNumberOfStream() override;
    unsigned getNumberOfAudioStream() override;
    unsigned getNumberOfVideoStream() override;
    unsigned getNumberOfSubpicStream() override;
    // Ordinal k of a type -> container index; 0 when there is no such stream.
    unsigned convertVideoStreamIndexToAll(unsigned ordinal) override;
    unsigned convertAudioStreamIndexToAll(unsigned ordinal) override;
    unsigned convertSubStreamIndexToAll(unsigned ordinal) override;
    // Container index -> number of streams of the type before it; 0 when the
    // index is out of range.
    unsigned convertAllIndexToVideoStream(unsigned stream) override;
    unsigned convertAllIndexToAudioStream(unsigned stream) override;
    unsigned convertAllIndexToSubStream(unsigned stream) override;
    const char* inputFormatName() override;
    const char* getStreamTag(unsigned stream, const char* key) override;
    bool keepsOtherStreams() const override { return true; }
    // The AV_DISPOSITION_* flags of `stream` (default track, cover picture
    // ...); 0 when it is out of range.
    int getStreamDisposition(unsigned stream);
    ASVideoOrientation getStreamOrientation(unsigned stream) override;
    // Average and base frame rate within 1 %; true when either is unknown.
    bool hasSteadyFrameRate(unsigned stream) override;

private:
    struct FormatContextCloser {
        void operator()(AVFormatContext* context) const;
    };

    void chooseCurrentStreams();
    void countStreams();
    int streamIndexOrNone(int index) const;
    AVCodecParameters* currentParameters(int stream) const;
    AVCodecContext* newDecoderContext(const AVCodec* decoder, int stream, bool reportMissingDecoder) const;
    unsigned ordinalOf(unsigned stream, int mediaType) const;
    unsigned indexOfOrdinal(unsigned ordinal, int mediaType) const;
    bool rewind(int64_t time);

    int openInput(AVFormatContext** context) const;

    std::unique_ptr<AVFormatContext, FormatContextCloser> m_formatContext;
    AVIOContext* m_customIO = nullptr;
    // Serialises every read and seek of the input, the lazy members, and
    // every look at the stream table (reading may add streams to it).
    mutable ASCriticalSection m_demuxLock;
    const AVCodec* m_videoDecoder = nullptr;
    const AVCodec* m_audioDecoder = nullptr;
    const AVCodec* m_subtitleDecoder = nullptr;
    ASMetadata* m_metadata = nullptr;
    bool m_hasReadPacket = false;
    int64_t m_firstPacketPosition = -1;
    bool m_streamsCounted = false;
    unsigned m_videoStreamCount = 0;
    unsigned m_audioStreamCount = 0;
    unsigned m_subtitleStreamCount = 0;
    char m_sourceUrl[kMaxPathLength] = {};
};
