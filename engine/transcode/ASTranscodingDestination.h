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
#include "ASKeptTrack.h"
#include "ASObject.h"
#include "ASStageThread.h"
#include "ASTranscodingSource.h"

extern "C" {
#include <libavutil/rational.h>
}

class ASAudioDescription;
class ASAudioFrame;
class ASFormatDescription;
class ASIOSource;
class ASMetadata;
class ASResampleFilterGraph;
class ASScaleFilterGraph;
class ASSubtitleFrame;
class ASVideoDescription;
class ASVideoFrame;
struct AVChannelLayout;
struct AVCodec;
struct AVCodecContext;
struct AVCodecParameters;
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
// A source stream that already has what the encoder would make of it (its
// codec, size, frame rate and pixel format; for audio its sample rate and
// channels) and that nothing changes on the way is copied instead: its
// packets go into the file as they are (addPacket), unless the preset asks
// to re-encode always.
//
// Create with new, free with release() (a task takes over the reference,
// see ASTranscodingTask). Set up on the caller's thread (checkParameter,
// readyToReceive), then fed by one thread only: the task's worker. After
// startStages() the encoders and the muxer run on two threads of their own
// behind small queues; what the feeding thread hands over is encoded and
// written in the order given, and a failure of either shows on a later call.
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
    // The preset (borrowed).
    const ASFormatDescription* formatDescription() const { return m_formatDescription; }
    // Creates the streams, opens the file and writes the header. 0 or more on
    // success, kOpenFileFailed or kWriteHeaderFailed.
    int readyToReceive();

    // Length of one output video frame in ASTimebase ticks; 0 when there is
    // no configured video encoder (nor copied video).
    int64_t getFrameDuration() const;

    // Whether the output copies the source's stream of that kind as it is.
    // Decided by checkParameter.
    bool copiesStream(ASMediaType type) const;
    // Writes a packet of a copied stream (the caller keeps `packet`), its
    // timestamps in the time base the source gives for the stream
    // (streamParameters), already on the output's timeline. 0, or negative
    // as addVideoFrame.
    int addPacket(ASMediaType type, const AVPacket* packet);

    // Runs the encoders and the muxer on threads of their own from now on.
    // After readyToReceive, before the first frame; on the feeding thread.
    void startStages();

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
    // Decoded subtitles are never muxed: always -1 (text subtitle tracks
    // are kept through addKeptPacket).
    int addSubtitleFrame(ASSubtitleFrame* frame);

    // Extra tracks the preset's track selection keeps (further audio
    // tracks, text subtitle tracks), decided by checkParameter: the source's
    // container index of each, in output order. A merge keeps none.
    std::vector<unsigned> keptStreams() const;
    // Decodes, encodes and writes a packet of kept track `track` (an index
    // into keptStreams); its timestamps in the source stream's time base.
    // What lies outside [start, end) of the source's timeline (end 0: no
    // end) is left out; the output starts at `start`. 0, or negative as
    // addVideoFrame. The caller keeps `packet`.
    int addKeptPacket(size_t track, const AVPacket* packet, int64_t start, int64_t end);
    // What the user should know about the tracks asked for that the output
    // cannot hold ("subtitle #3 (dvd_subtitle) is a picture track and
    // cannot be kept as text"); empty when all are kept. Decided by
    // checkParameter.
    std::string trackNote() const { return m_trackNote; }
    // Writes the audio still waiting for a whole encoder frame, drains the
    // encoders (waiting for their threads to finish) and writes the trailer. Negative when anything of the output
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
    // incomplete whatever follows, and every later frame is refused. Any
    // thread.
    bool outputFailed() const { return m_writeError.load() < 0; }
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
    // A packet for the muxer; an optional one (the cover) may be refused
    // without failing the file.
    struct MuxerJob {
        AVPacketPtr packet;
        bool optional = false;
    };
    // What the encoder thread is handed, in order: a frame to encode (none:
    // drain that encoder) or a packet to pass on to the muxer as it is.
    struct EncoderJob {
        AVCodecContext* encoder = nullptr;
        AVStream* stream = nullptr;
        AVFramePtr frame;
        MuxerJob packet;
    };

    // Output context and encoder choice.
    bool createOutputContext();
    bool openVideoEncoder();
    bool openAudioEncoder();
    // The extra tracks of the preset's track selection.
    void openKeptTracks();
    void openKeptAudio(ASIOSource* io, unsigned stream, const AVCodecParameters* parameters);
    void openKeptSubtitle(ASIOSource* io, unsigned stream, const AVCodecParameters* parameters);
    int64_t clockStartOf(ASIOSource* io, unsigned stream) const;
    void noteTrack(const std::string& note);
    void addAudioStreams();
    void addMainAudioStream();
    void addSubtitleStreams();
    ASKeptTrack::EncodeFrame encoderOf(ASKeptTrack* track);
    ASKeptTrack::WritePacket muxerPath();
    void finishKeptTracks();
    int padSoundToPicture();
    // Keeps a stream as it is where it already fits; frees its encoder then.
    void chooseCopies();
    bool fitsEncoder(ASMediaType type, const AVCodecContext* encoder) const;
    AVStream* allocCopiedStream(ASMediaType type);
    void resetOutput();
    int avcodecOpen(AVCodecContext* context, const AVCodec* codec);
    int videoSetParameter(const AVCodec* codec, const ASVideoDescription* presetVideo);
    // With `ownBitRate` the encoder is left to choose its bit rate; a
    // positive `rateCeiling` caps the sample rate.
    int audioSetParameter(const AVCodec* codec, const ASAudioDescription* presetAudio, bool ownBitRate = false,
                          int rateCeiling = 0);
    bool openAudioEncoderWith(const AVCodec* codec, const ASAudioDescription* presetAudio);

    // Streams and writing.
    // Creates the streams, opens the file and writes the header.
    int openOutput();
    AVStream* allocStream(AVCodecContext* context);
    bool prepareScaleGraph(const ASVideoDescription& in, const ASVideoDescription& out);
    int writeVideoFrame(AVFrame* frame);
    int writeAudioFrame(AVFrame* frame);
    // Encodes `frame` now, or hands it to the encoder thread.
    int encodeFrame(AVCodecContext* context, AVStream* stream, AVFrame* frame);
    int writeFrame(AVCodecContext* context, AVStream* stream, AVFrame* frame);
    // Writes the packet into the file now, or hands it to the muxer thread.
    int muxPacket(MuxerJob job);
    // Passes a finished packet on in order with the encoders' output.
    int passPacket(MuxerJob job);
    // The two stages' work, on their threads.
    void runEncoderJob(EncoderJob& job);
    int writePacketNow(MuxerJob& job);
    void finishStages();
    void abortStages();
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
    std::atomic<int> m_writeError{0};
    // Copied streams (by ASMediaType): their packets' time base as the
    // source gives it, and the video's frame length.
    bool m_copies[2] = { false, false };
    AVRational m_copyTimeBase[2] = { { 0, 1 }, { 0, 1 } };
    AVRational m_copiedFrameRate{ 0, 1 };
    // Set to false when a header with copied streams was refused.
    bool m_copyAllowed = true;
    // Extra tracks, in output order; their encoders are freed before the
    // muxer.
    std::vector<std::unique_ptr<ASKeptTrack>> m_kept;
    std::string m_trackNote;
    // Null until startStages(); the encoder stage feeds the muxer stage.
    std::unique_ptr<ASStageThread<EncoderJob>> m_encoderStage;
    std::unique_ptr<ASStageThread<MuxerJob>> m_muxerStage;
    // Why the last encoder candidate did not open.
    std::string m_lastOpenError;
    mutable std::mutex m_reasonMutex;
    std::string m_failureReason;
};
