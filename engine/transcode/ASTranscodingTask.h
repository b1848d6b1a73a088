#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ASEvent.h"
#include "ASObject.h"
#include "ASThread.h"
#include "ASTranscodingSource.h"
#include "ASTranscodingTaskDelegate.h"

extern "C" {
#include <libavutil/rational.h>
}

class ASAudioFrame;
class ASFormatDescription;
class ASIOSource;
class ASSourceReader;
class ASTranscodingDestination;
class ASVideoFrame;
struct AVPacket;

// One conversion job. A worker thread pulls decoded frames from the source,
// puts video on a constant-frame-rate timeline (repeating or dropping
// frames), fills holes in the audio with silence, cuts both to the optional
// window [convertStartTime, convertTime) and hands the frames to the
// destination, which encodes and writes them. A stream the destination
// copies as it is goes through as packets instead: from the key frame at or
// before the window start (the whole output then starts there) to the
// window end.
//
// The job runs in stages, each on a thread of its own and joined by small
// queues: reading and decoding the source (ASSourceReader), the task's own
// re-timing with the destination's scaling and resampling, encoding, and
// writing the file (the destination's stages). Frames reach the encoders in
// the same order, with the same timestamps, as when everything ran on one
// thread.
//
// Create with new, free with release() after waitUntilExit(). The task takes
// over the caller's reference to the destination (released with the task);
// the source and the delegate are borrowed and must outlive the job.
//
// Calling order: setDelegate, setConvertStartTime, setConvertTime,
// startTranscoding; then optionally pause/resume/stop. A task runs once.
// All times are ASTimebase ticks.
class ASTranscodingTask : public ASThread, public ASObject {
public:
    // startTranscoding() results besides 0.
    static constexpr int kNoEncoder = -1;
    static constexpr int kOutputFailed = -2;

    ASTranscodingTask(ASTranscodingSource* source, ASTranscodingDestination* destination);
    // Stops a loop that still runs and waits for it.
    ~ASTranscodingTask() override;
    ASTranscodingTask(const ASTranscodingTask&) = delete;
    ASTranscodingTask& operator=(const ASTranscodingTask&) = delete;

    void setDelegate(ASTranscodingTaskDelegate* delegate) { m_delegate = delegate; }
    ASTranscodingTaskDelegate* getDelegate() const { return m_delegate; }
    ASTranscodingSource* getSource() const { return m_source; }
    ASTranscodingDestination* getDestination() const { return m_destination; }
    ASTranscodingState getState() const { return m_state.load(); }

    // Start of the window on the source's timeline; seeks the source there at
    // once. Call before startTranscoding.
    void setConvertStartTime(int64_t time);
    // End of the window as an absolute position on the source's timeline
    // (start + length), not a length; 0 means no end.
    void setConvertTime(int64_t time);

    // Whether the stages run on threads of their own (the default) or one
    // after the other on the worker thread. Call before startTranscoding.
    void setPipelined(bool pipelined) { m_pipelined = pipelined; }
    bool isPipelined() const { return m_pipelined; }

    // Burns in the subtitle track the preset's track selection names (a
    // picture track; a text track refuses the job with kNoEncoder and its
    // reason), opens the encoders (kNoEncoder when none opens), creates the output
    // file and writes its header (kOutputFailed when that fails), then starts
    // the worker and returns 0. Nothing reaches the delegate on failure.
    int startTranscoding();
    // Caller's thread. Pausing twice or resuming a running task changes
    // nothing and says so on standard output.
    void pauseTranscoding();
    void resumeTranscoding();
    // Ends the job at the next iteration (at once when paused); the output is
    // finished normally and the job completes as canceled.
    void stopTranscoding();
    // Gives the job up because its output will be thrown away: the loop ends
    // at its next step, the encoders are not drained, no trailer is written,
    // the output file is deleted, and the job completes as canceled. The
    // thread ends within a frame's work. Any thread; never waits.
    void abandonTranscoding();
    bool isAbandoned() const { return m_abandoned.load(); }

    // Frames of each kind the destination has taken so far (silence that
    // fills audio holes included). Any thread; final once the job completed.
    int64_t videoFramesWritten() const { return m_videoFramesWritten.load(); }
    int64_t audioFramesWritten() const { return m_audioFramesWritten.load(); }
    // Length of the output written, in ticks: the longer of its streams.
    // Final once the job completed; a source that ends early shows here.
    int64_t writtenLength() const { return m_writtenLength.load(); }

    // Whether the job copies that stream's packets as they are instead of
    // decoding and encoding them. Known once startTranscoding succeeded.
    bool copiesStream(ASMediaType type) const;
    // Where the output really starts on the source's timeline, in ticks: the
    // window start, or with copied video the key frame at or before it.
    // Final once the first picture has been written. Any thread.
    int64_t outputStartTime() const { return m_outputStart.load(); }
    // What the user should know about copied streams, in words for a tool
    // tip or a summary ("video and audio copied as they are; the cut starts
    // at the key frame at 12.0 s"); empty when nothing is copied. Any thread.
    std::string copyNote() const;

    // Why the job failed, in words for the user ("writing the output failed:
    // No space left on device", "no picture could be decoded", or the
    // source's own sourceFailureReason()); empty for a job that succeeded or was
    // stopped. Set before
    // taskCompleteWithResultCode, and when startTranscoding fails. Any thread.
    std::string failureReason() const;
    // What the user should know about a job that succeeded anyway ("the
    // source ended early: 5.8 s of 20.0 s converted"), and about tracks the
    // preset's track selection asked for that the output cannot hold
    // (ASTranscodingDestination::trackNote); empty otherwise. Set before
    // taskCompleteWithResultCode. Any thread.
    std::string warning() const;

    // Whether `preset` can be applied to `source` at all: an audio-only
    // preset needs source audio, a preset with video needs source video.
    static bool checkTranscodeEnable(ASTranscodingSource* source, ASFormatDescription* preset);
    // The same, with the reason when it cannot ("the preset needs a video
    // stream, which the source does not have"); `reason` may be null.
    static bool checkTranscodeEnable(ASTranscodingSource* source, const ASFormatDescription* preset,
                                     std::string* reason);

protected:
    // The worker loop; runs on the task's thread.
    void execute(void* param) override;

private:
    // The two frame steps return kStepContinue, kStepFinished or kStepRefused.
    static constexpr int kStepContinue = 0;
    static constexpr int kStepFinished = 1;
    static constexpr int kStepRefused = 2;

    // Worker thread.
    int addVideoFrame(ASVideoFrame** current, int64_t frameDuration, int64_t* videoTime, int64_t start);
    int addAudioFrame(int64_t* audioTime, int64_t start);
    // Copied streams: one packet, shifted to the output's start.
    int addVideoPacket(int64_t* videoTime);
    int addAudioPacket(int64_t* audioTime);
    int writePacket(ASMediaType type, AVPacket* packet, int64_t* time);
    // Ticks of a copied stream's packet time, from its time base.
    int64_t packetTicks(ASMediaType type, int64_t stamp) const;
    bool needPadAudioFrame(const ASAudioFrame* frame, int64_t audioTime, int64_t start) const;
    // Fills the hole before `frame` with silence, but only as far as the
    // output's real timeline reaches (see silenceLimit).
    // False when the destination refused the silence.
    bool padAudioFrame(const ASAudioFrame* frame, int64_t* audioTime, int64_t start);
    int64_t silenceLimit(int64_t audioTime, int64_t hole) const;
    int64_t windowLength(int64_t start) const;
    void reanchorPicture(const ASVideoFrame* frame, int64_t start, int64_t videoTime);
    // Counts a poll that gave no frame although the stream has not ended;
    // true once the source has made no progress for too long.
    bool stalled();
    // After a poll that gave nothing: finished, or continue (and count it).
    int emptyHanded(ASMediaType type);
    void noteProgress();
    void advanceAudioTime(const ASAudioFrame* frame, int64_t* audioTime);
    void sendProgress(int64_t done, int64_t total, float* last);
    void sendStateWith(ASTranscodingState state, ASTranscodingCompleteResult result);
    void addMetaData();
    // The preset's track selection: the subtitle track burnt in, and the
    // kept queues of the extra tracks the destination writes.
    bool chooseBurntSubtitle();
    void keepExtraTracks();
    // Hands the extra tracks' parked packets to the destination; false
    // when it refused one.
    bool drainKeptTracks();
    void stopKeepingTracks();
    void waitWhilePaused();
    static constexpr long kPausedWaitLimitMs = 1000;
    // The verdict on a loop that ended: a job may only succeed when its
    // output holds what the preset asks for.
    ASTranscodingCompleteResult judgeResult(ASTranscodingCompleteResult result);
    void setFailureReason(const std::string& reason);
    // A truncated or damaged source "succeeds" with a shorter output, unless
    // the source says it gave no more than its first seconds: then false.
    bool noteEarlyEnd(int64_t written);

    void setCanceled(bool canceled);
    bool canceled() const { return m_canceled.load(); }

    ASTranscodingSource* m_source;
    ASTranscodingDestination* m_destination;
    // The source as the worker reads it: through the reading stage.
    std::unique_ptr<ASSourceReader> m_input;
    bool m_pipelined = true;
    // Time bases of the copied streams' packets.
    AVRational m_packetTimeBase[2] = { { 0, 1 }, { 0, 1 } };
    // Start of the output on the source's timeline (moved back to a key
    // frame for copied video) and whether the first copied picture is in.
    int64_t m_windowStart = 0;
    bool m_copyStarted = false;
    std::atomic<int64_t> m_outputStart{0};
    // Source streams of the destination's extra tracks, and the I/O source
    // their packets are parked in (borrowed from the source).
    std::vector<unsigned> m_keptStreams;
    ASIOSource* m_keptIO = nullptr;
    ASTranscodingTaskDelegate* m_delegate = nullptr;
    ASEvent m_event;
    std::atomic<bool> m_paused{false};
    std::atomic<bool> m_canceled{false};
    std::atomic<bool> m_abandoned{false};
    std::atomic<bool> m_started{false};
    int64_t m_convertTime = 0;
    int64_t m_convertStartTime = 0;
    std::atomic<ASTranscodingState> m_state{ASTranscodingStateIdle};
    std::atomic<int64_t> m_videoFramesWritten{0};
    std::atomic<int64_t> m_audioFramesWritten{0};
    std::atomic<int64_t> m_writtenLength{0};
    // Fraction of a tick the audio clock has not counted yet: frame lengths
    // are rarely whole ticks, and truncating each would let the clock fall
    // behind the samples written until a false hole is "filled".
    double m_audioTimeRemainder = 0;
    // An audio frame held back behind a hole that is filled only as fast as
    // the picture advances.
    ASAudioFrame* m_pendingAudio = nullptr;
    // Written video length while the picture still runs (-1 otherwise): the
    // timeline that bounds silence.
    int64_t m_pictureTime = -1;
    // Whether sound still runs alongside the picture: it bounds how far a
    // picture may be repeated over a hole.
    bool m_soundRunning = false;
    // Subtracted from video and audio timestamps after a jump that nothing
    // bounds, so that the window is measured on the content actually there.
    int64_t m_videoShift = 0;
    int64_t m_audioShift = 0;
    int m_idlePolls = 0;
    int64_t m_lastProgressMs = 0;
    bool m_stalled = false;
    mutable std::mutex m_reasonMutex;
    std::string m_failureReason;
    std::string m_warning;
};
