#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ASAudioRechunker.h"
#include "ASCodecID.h"
#include "ASCoverArt.h"
#include "ASFFmpegPointers.h"
#include "ASObject.h"

class ASAudioDescription;
class ASAudioFrame;
class ASFormatDescription;
class ASMetadata;
class ASResampleFilterGraph;
class ASScaleFilterGraph;
class ASSubtitleFrame;
class ASTranscodingSource;
class ASVideoDescription;
class ASVideoFrame;
struct AVChannelLayout;
struct AVCodec;
struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;

// The output side of one conversion: turns an output preset into an FFmpeg
// muxer with opened encoders (chosen by ASEncoderChoice, configured by
// ASEncoderPolicy), then takes decoded frames, converts them to
// the encoders' formats (scaling and resampling graphs built on demand),
// encodes them and writes the packets interleaved into the output file.
//
// Create with new, free with release() (a task takes over the reference,
// see ASTranscodingTask). Set up on the caller's thread (checkParameter,
// readyToReceive), then fed by one thread only: the task's worker.
//
// The preset and the source are borrowed and must outlive the destination.
class ASTranscodingDestination : public ASObject {
public:
    static constexpr int kPathSize = 4096;

    // readyToReceive() results.
    static constexpr int kOpenFileFailed = -8;
    static constexpr int kWriteHeaderFailed = -9;
    // finalizeTranscoding() result when the give-up flag was raised while
    // the encoders drained: the output is then discarded.
    static constexpr int kGivenUp = -10;

    // Copies the path (up to 4095 bytes); nothing is opened yet.
    ASTranscodingDestination(const char* outputPath, const ASFormatDescription* preset,
                             const ASTranscodingSource* source);
    ~ASTranscodingDestination() override;
    ASTranscodingDestination(const ASTranscodingDestination&) = delete;
    ASTranscodingDestination& operator=(const ASTranscodingDestination&) = delete;

    // A non-null `preset` replaces the stored one. Creates the output context
    // and chooses and opens the encoders. False when the muxer cannot be
    // deduced from the path or no candidate encoder opens; the reason is
    // printed and kept (failureReason).
    bool checkParameter(const ASFormatDescription* preset);
    // Creates the streams, opens the file and writes the header. 0 or more on
    // success, kOpenFileFailed or kWriteHeaderFailed.
    int readyToReceive();

    // Length of one output video frame in ASTimebase ticks; 0 when there is
    // no configured video encoder.
    int64_t getFrameDuration() const;

    // Convert when needed, encode, write. 0, or 1 when the encoder reported
    // the end of its stream. Negative when the output cannot be written any
    // more (a conversion graph, the encoder or a packet write failed, e.g. a
    // full disk): the frame is lost and so is every later one (see
    // outputFailed and failureReason). Frames of a kind the output
    // has no stream for are dropped (0). The caller keeps its frame; its data
    // may have been moved into a conversion graph.
    int addVideoFrame(ASVideoFrame* frame);
    int addAudioFrame(ASAudioFrame* frame);
    // Writes an already encoded cover picture (the caller keeps `packet`).
    // -1 without a cover stream; else the write result.
    int addMetaPacket(const AVPacket* packet);
    // Subtitle streams are never muxed: always -1.
    int addSubtitleFrame(ASSubtitleFrame* frame);
    // Writes the audio still waiting for a whole encoder frame, drains the
    // encoders and writes the trailer. Negative when anything of the output
    // could not be written (including earlier packet writes); 0 otherwise.
    // Only the first call does anything.
    int finalizeTranscoding();
    // Gives the output up instead of finishing it: the encoders are freed
    // without draining, no trailer is written, and the file is closed and
    // deleted. On the feeding thread, after the last frame; only the first
    // call (and none after finalizeTranscoding) does anything.
    void abandonOutput();
    // A flag (borrowed, outlives the destination) that another thread may
    // raise while finalizeTranscoding drains the encoders: the drain stops
    // and the output is given up as by abandonOutput.
    void setGiveUpFlag(const std::atomic<bool>* flag) { m_giveUp = flag; }

    // True once encoding or writing the output has failed; the file is then
    // incomplete whatever follows, and every later frame is refused.
    bool outputFailed() const { return m_writeError < 0; }
    // Why setting up or writing the output failed, in words for the user
    // ("writing the output failed: No space left on device"); empty while
    // nothing failed. Any thread.
    std::string failureReason() const;
    // Whether the output has a video stream (the preset asks for video and
    // the source has it).
    bool hasVideoOutput() const { return m_videoStream != nullptr; }

    // Encoder names tried for a codec, best first (hardware encoders lead).
    // Static texts; empty for codecs without a list of their own.
    static std::vector<const char*> GetCodecNames(ASCodecID codecID);
    // The encoders of GetCodecNames this FFmpeg has, in order; when it has
    // none of them, FFmpeg's default encoder for the codec. Empty when FFmpeg
    // cannot encode the codec at all.
    static std::vector<const AVCodec*> GetAVCodec(ASCodecID codecID);

private:
    // Output context and encoder choice.
    bool createOutputContext();
    bool openVideoEncoder();
    bool openAudioEncoder();
    void resetOutput();
    int avcodecOpen(AVCodecContext* context, const AVCodec* codec);
    int videoSetParameter(const AVCodec* codec, const ASVideoDescription* presetVideo);
    int audioSetParameter(const AVCodec* codec, const ASAudioDescription* presetAudio);

    // Streams and writing.
    AVStream* allocStream(AVCodecContext* context);
    bool prepareScaleGraph(const ASVideoDescription& in, const ASVideoDescription& out);
    int writeVideoFrame(AVFrame* frame);
    int writeAudioFrame(AVFrame* frame);
    int writeFrame(AVCodecContext* context, AVStream* stream, AVFrame* frame);
    int noteWriteResult(int result);
    bool givenUp() const;
    // Closes and deletes the file and frees the encoders on the disposer.
    void discardOutput();
    // Records the first reason; returns `code`.
    int noteFailure(int code, const std::string& reason);
    // A failure that ends the output: every later frame is refused.
    int failOutput(int code, const std::string& reason);
    // After every candidate encoder of the codec failed to open.
    void noteEncoderFailure(ASCodecID codecID);
    static std::string encodingFailed(const AVCodecContext* context, int error);

    char m_outputPath[kPathSize];
    const ASFormatDescription* m_formatDescription;
    const ASTranscodingSource* m_source;
    ASReleased<ASResampleFilterGraph> m_resampleGraph;
    ASReleased<ASScaleFilterGraph> m_scaleGraph;
    AVPacketPtr m_packet;
    ASAudioRechunker m_rechunker{this};
    // The destructor frees the encoders before the muxer.
    AVOutputContextPtr m_formatContext;
    AVStream* m_audioStream = nullptr;
    AVStream* m_videoStream = nullptr;
    AVStream* m_subtitleStream = nullptr;
    ASCoverArt m_cover{this};
    AVCodecContextPtr m_audioCodecCtx;
    AVCodecContextPtr m_videoCodecCtx;
    AVCodecContextPtr m_subtitleCodecCtx;
    int64_t m_videoFrameIndex = 0;
    bool m_headerWritten = false;
    bool m_finalized = false;
    const std::atomic<bool>* m_giveUp = nullptr;
    // First failure of encoding or writing (0 while none failed).
    int m_writeError = 0;
    // Why the last encoder candidate did not open.
    std::string m_lastOpenError;
    mutable std::mutex m_reasonMutex;
    std::string m_failureReason;
};
