#include "ASTranscodingTask.h"

#include "ASLog.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>

#include "ASAudioDescription.h"
#include "ASAudioFrame.h"
#include "ASFormatDescription.h"
#include "ASFFmpegPointers.h"
#include "ASIOSource.h"
#include "ASKeptTrack.h"
#include "ASMetadata.h"
#include "ASSourceReader.h"
#include "ASTimebase.h"
#include "ASTranscodingDestination.h"
#include "ASTranscodingSource.h"
#include "ASVideoFrame.h"

extern "C" {
#include <libavcodec/codec_par.h>
#include <libavcodec/packet.h>
#include <libavutil/mathematics.h>
}

namespace {

// A hole is filled in pieces of at most this many seconds, so that a long
// hole never needs one huge block of silence.
constexpr int kMaxSilenceSeconds = 1;

// A hole in one stream with no other stream beside it to prove the time
// real is filled only up to this length: longer ones come from damaged
// timestamps or headers, and filling them wrote hours of silence.
constexpr int64_t kMaxLoneHole = 3000000;

// A source that gives no frame for this long, while neither stream has
// ended, is stuck; the job fails instead of spinning for ever.
constexpr int64_t kStallMilliseconds = 10000;
// Polls without a frame before each further one waits a little, so that a
// source that is slow to deliver does not cost a whole core.
constexpr int kBusyPolls = 64;

int64_t nowMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

ASTranscodingTask::ASTranscodingTask(ASTranscodingSource* source, ASTranscodingDestination* destination)
    : m_source(source)
    , m_destination(destination)
    , m_input(new ASSourceReader(source))
{
}

ASTranscodingTask::~ASTranscodingTask()
{
    if (isRunning())
        setCanceled(true);
    waitUntilExit();
    if (m_pendingAudio)
        m_pendingAudio->release();
    if (m_destination)
        m_destination->release();
}

void ASTranscodingTask::setConvertStartTime(int64_t time)
{
    m_convertStartTime = time;
    if (m_source)
        m_source->seekTo(time);
}

void ASTranscodingTask::setConvertTime(int64_t time)
{
    m_convertTime = time;
}

int ASTranscodingTask::startTranscoding()
{
    if (m_started.load() || !m_source || !m_destination) {
        setFailureReason(m_started.load() ? "the job has already run" : "there is nothing to convert");
        return kNoEncoder;
    }
    if (!chooseBurntSubtitle())
        return kNoEncoder;
    if (!m_destination->checkParameter(nullptr)) {
        const std::string reason = m_destination->failureReason();
        setFailureReason(reason.empty() ? "no encoder for the preset could be opened" : reason);
        return kNoEncoder;
    }
    if (m_destination->readyToReceive() < 0) {
        const std::string reason = m_destination->failureReason();
        setFailureReason(reason.empty() ? "the output file could not be created" : reason);
        return kOutputFailed;
    }
    m_destination->setGiveUpFlag(&m_abandoned);
    keepExtraTracks();
    for (ASMediaType type : { ASMediaTypeVideo, ASMediaTypeAudio }) {
        if (m_destination->copiesStream(type))
            m_source->streamParameters(type, &m_packetTimeBase[type]);
    }
    m_outputStart = m_convertStartTime;
    if (m_pipelined)
        m_destination->startStages();
    m_started = true;
    start(this);
    return 0;
}

void ASTranscodingTask::pauseTranscoding()
{
    if (m_paused.load()) {
        ASLog::output("transcode", this, "the transport suspend already/n");
        return;
    }
    m_paused = true;
}

void ASTranscodingTask::resumeTranscoding()
{
    if (!m_paused.load()) {
        ASLog::output("transcode", this, "transport resume already/n");
        return;
    }
    m_paused = false;
    m_event.setEvent();
    ASLog::output("transcode", this, "------transport resume------/n");
}

void ASTranscodingTask::stopTranscoding()
{
    m_canceled = true;
    // A paused loop sleeps on the event until something happens.
    m_event.setEvent();
}

void ASTranscodingTask::abandonTranscoding()
{
    m_abandoned = true;
    stopTranscoding();
}

void ASTranscodingTask::setCanceled(bool canceled)
{
    m_canceled = canceled;
    m_paused = false;
    m_event.setEvent();
}

bool ASTranscodingTask::checkTranscodeEnable(ASTranscodingSource* source, ASFormatDescription* preset)
{
    return checkTranscodeEnable(source, preset, nullptr);
}

bool ASTranscodingTask::checkTranscodeEnable(ASTranscodingSource* source, const ASFormatDescription* preset,
                                             std::string* reason)
{
    const char* missing = nullptr;
    const bool presetVideo = preset && preset->getVideoDes() != nullptr;
    if (!source || !preset)
        missing = "nothing to convert";
    else if (preset->getAudioDes() && !presetVideo && !source->hasAudioStream())
        missing = "the preset needs an audio stream, which the source does not have";
    else if (presetVideo && !source->hasVideoStream())
        missing = "the preset needs a video stream, which the source does not have";
    if (missing && reason)
        *reason = missing;
    return missing == nullptr;
}

std::string ASTranscodingTask::failureReason() const
{
    std::lock_guard<std::mutex> lock(m_reasonMutex);
    return m_failureReason;
}

void ASTranscodingTask::setFailureReason(const std::string& reason)
{
    std::lock_guard<std::mutex> lock(m_reasonMutex);
    m_failureReason = reason;
}

// ---------------------------------------------------------------------------
// The worker loop

// `canceled` is not cleared here: a stop that arrives before the thread
// gets going must still end the job.
void ASTranscodingTask::execute(void*)
{
    sendStateWith(ASTranscodingStateRunning, ASTranscodingCompleteSuccess);
    const int64_t frameDuration = m_destination->getFrameDuration();
    bool videoDone = frameDuration <= 0;
    bool audioDone = false;
    int64_t total = static_cast<int64_t>(m_source->getFileDuration());
    if (m_convertTime > m_convertStartTime)
        total = m_convertTime - m_convertStartTime;
    int64_t videoTime = 0;
    int64_t audioTime = 0;
    ASVideoFrame* current = nullptr;
    ASTranscodingCompleteResult result = ASTranscodingCompleteSuccess;
    float lastProgress = 0.0f;
    m_audioTimeRemainder = 0;
    m_windowStart = m_convertStartTime;
    m_copyStarted = false;
    const bool copyVideo = m_destination->copiesStream(ASMediaTypeVideo);
    const bool copyAudio = m_destination->copiesStream(ASMediaTypeAudio);
    const ASSourceReader::Mode videoMode = videoDone ? ASSourceReader::kSkip
        : copyVideo                                  ? ASSourceReader::kPackets
                                                     : ASSourceReader::kFrames;
    m_input->start(videoMode, copyAudio ? ASSourceReader::kPackets : ASSourceReader::kFrames, frameDuration,
                   m_pipelined);
    noteProgress();

    while (!(audioDone && videoDone)) {
        if (canceled()) {
            result = ASTranscodingCompleteCanceled;
            break;
        }
        if (m_paused.load()) {
            waitWhilePaused();
            // A pause is no stall of the source.
            noteProgress();
            continue;
        }
        const bool audioTurn = videoDone || (!audioDone && audioTime < videoTime);
        m_pictureTime = videoDone ? -1 : videoTime + frameDuration;
        m_soundRunning = !audioDone;
        int step;
        if (audioTurn) {
            step = copyAudio ? addAudioPacket(&audioTime) : addAudioFrame(&audioTime, m_windowStart);
            if (step == kStepFinished)
                audioDone = true;
            sendProgress(audioTime, total, &lastProgress);
        } else {
            step = copyVideo ? addVideoPacket(&videoTime)
                             : addVideoFrame(&current, frameDuration, &videoTime, m_windowStart);
            if (step == kStepFinished)
                videoDone = true;
            sendProgress(videoTime, total, &lastProgress);
        }
        // Copied video moves the output's start to a key frame, which the
        // extra tracks wait for.
        if ((m_copyStarted || !copyVideo) && !drainKeptTracks())
            step = kStepRefused;
        // A source whose edits failed ends its streams; the job ends with it.
        if (step == kStepFinished && !m_source->sourceFailureReason().empty()) {
            result = ASTranscodingCompleteFailed;
            break;
        }
        if (step == kStepRefused) {
            result = ASTranscodingCompleteFailed;
            // Nothing more can reach a file whose writing failed.
            if (m_destination->outputFailed())
                break;
        }
        if (m_stalled) {
            setFailureReason("the input stopped delivering frames (nothing for 10 s) without ending");
            result = ASTranscodingCompleteFailed;
            break;
        }
    }
    m_writtenLength = std::max(frameDuration > 0 ? videoTime : 0, audioTime);
    // The source is the worker's again once the reading stage has ended.
    m_input->stop();
    if (current)
        current->release();
    if (m_pendingAudio) {
        m_pendingAudio->release();
        m_pendingAudio = nullptr;
    }

    if (!m_abandoned.load() && !drainKeptTracks())
        result = ASTranscodingCompleteFailed;
    stopKeepingTracks();
    if (m_abandoned.load()) {
        // Draining a 1080p encoder and writing the index take seconds, all
        // for a file about to be deleted.
        m_destination->abandonOutput();
        sendStateWith(ASTranscodingStateFinished, ASTranscodingCompleteCanceled);
        return;
    }
    addMetaData();
    if (m_destination->finalizeTranscoding() < 0)
        result = ASTranscodingCompleteFailed;
    if (m_abandoned.load()) {
        sendStateWith(ASTranscodingStateFinished, ASTranscodingCompleteCanceled);
        return;
    }
    result = judgeResult(result);
    if (result == ASTranscodingCompleteSuccess && !noteEarlyEnd(m_writtenLength.load()))
        result = ASTranscodingCompleteFailed;
    sendStateWith(ASTranscodingStateFinished, result);
}

bool ASTranscodingTask::noteEarlyEnd(int64_t written)
{
    int64_t expected = std::max<int64_t>(0, static_cast<int64_t>(m_source->getFileDuration()) - m_convertStartTime);
    if (m_convertTime > m_convertStartTime)
        expected = std::min(expected, m_convertTime - m_convertStartTime);
    // Streams rarely end exactly where the container says.
    const int64_t tolerance = std::max<int64_t>(ASTimebase, expected / 100);
    if (expected <= 0 || written + tolerance >= expected)
        return true;
    const std::string unreadable = m_source->readFailure();
    if (!unreadable.empty()) {
        setFailureReason(unreadable);
        return false;
    }
    char text[128];
    std::snprintf(text, sizeof text, "the source ended early: %.1f s of %.1f s converted",
                  static_cast<double>(written) / ASTimebase, static_cast<double>(expected) / ASTimebase);
    std::lock_guard<std::mutex> lock(m_reasonMutex);
    m_warning = text;
    return true;
}

std::string ASTranscodingTask::warning() const
{
    std::lock_guard<std::mutex> lock(m_reasonMutex);
    const std::string tracks = m_destination ? m_destination->trackNote() : std::string();
    if (m_warning.empty() || tracks.empty())
        return m_warning + tracks;
    return m_warning + "; " + tracks;
}

ASTranscodingCompleteResult ASTranscodingTask::judgeResult(ASTranscodingCompleteResult result)
{
    if (result == ASTranscodingCompleteCanceled)
        return result;
    if (m_stalled)
        return ASTranscodingCompleteFailed;
    const std::string sourceReason = m_source->sourceFailureReason();
    if (!sourceReason.empty()) {
        setFailureReason(sourceReason);
        return ASTranscodingCompleteFailed;
    }
    const std::string destinationReason = m_destination->failureReason();
    if (result == ASTranscodingCompleteFailed || m_destination->outputFailed()) {
        setFailureReason(destinationReason.empty() ? "the output could not be written completely" : destinationReason);
        return ASTranscodingCompleteFailed;
    }
    const int64_t pictures = m_videoFramesWritten.load();
    const int64_t sounds = m_audioFramesWritten.load();
    // A window past the end of the input, or an input of which nothing
    // decodes, leaves an output without a single frame.
    if (pictures == 0 && sounds == 0) {
        const int64_t duration = static_cast<int64_t>(m_source->getFileDuration());
        const bool pastTheEnd = m_convertStartTime > 0 && duration > 0 && m_convertStartTime >= duration;
        setFailureReason(pastTheEnd ? "the start lies past the end of the input" : "nothing in the input could be decoded");
        return ASTranscodingCompleteFailed;
    }
    // Sound alone is no success for a video preset whose source has video.
    if (pictures == 0 && m_destination->hasVideoOutput() && m_source->hasVideoStream()) {
        setFailureReason("no picture of the input's video could be decoded; the output holds only sound");
        return ASTranscodingCompleteFailed;
    }
    return result;
}

// The thread sleeps until resume or stop sets the event; the time limit only
// guards against a wake-up that never comes.
void ASTranscodingTask::waitWhilePaused()
{
    m_state = ASTranscodingStatePaused;
    while (m_paused.load() && !canceled())
        m_event.waitEvent(kPausedWaitLimitMs);
    m_state = ASTranscodingStateRunning;
}

// ---------------------------------------------------------------------------
// Video: one output frame per slot of frameDuration from the window start

int ASTranscodingTask::addVideoFrame(ASVideoFrame** current, int64_t frameDuration, int64_t* videoTime,
                                     int64_t start)
{
    const int64_t window = windowLength(start);
    // Sound may have ended while a picture far ahead was held.
    if (*current)
        reanchorPicture(*current, start, *videoTime);
    const double slotStart = static_cast<double>(*videoTime) - 0.5 * static_cast<double>(frameDuration);
    if (*current && slotStart > static_cast<double>((*current)->getFramePts() - start - m_videoShift)) {
        (*current)->release();
        *current = nullptr;
    }
    if (!*current) {
        *current = m_input->nextVideo();
        if (!*current)
            return emptyHanded(ASMediaTypeVideo);
        noteProgress();
        reanchorPicture(*current, start, *videoTime);
    }
    start += m_videoShift;
    const int64_t pts = (*current)->getFramePts();
    if (m_convertTime != 0 && (pts - m_videoShift >= m_convertTime || *videoTime >= window))
        return kStepFinished;
    if (static_cast<double>(pts - start) < slotStart)
        return kStepContinue;
    // The destination may consume the copy's picture; `current` keeps its own
    // reference for the next slot.
    ASVideoFrame* copy = new ASVideoFrame(**current);
    const int added = m_destination->addVideoFrame(copy);
    copy->release();
    if (added < 0)
        return kStepRefused;
    ++m_videoFramesWritten;
    *videoTime += frameDuration;
    return kStepContinue;
}

// Without sound to keep in step with, a picture stamped far past the end of
// the input would be repeated for as long as its timestamp claims: the
// picture timeline goes on from here instead. A later picture that lies far
// behind again (the far one was a stray) takes that back.
void ASTranscodingTask::reanchorPicture(const ASVideoFrame* frame, int64_t start, int64_t videoTime)
{
    if (m_soundRunning)
        return;
    const int64_t offset = frame->getFramePts() - start - m_videoShift - videoTime;
    const int64_t length = static_cast<int64_t>(m_source->getFileDuration()) - start;
    const int64_t plausible = (length > 0 ? std::max<int64_t>(length - videoTime, 0) : 0) + kMaxLoneHole;
    if (offset > plausible)
        m_videoShift += offset;
    else if (offset < -kMaxLoneHole && m_videoShift > 0)
        m_videoShift = std::max<int64_t>(0, m_videoShift + offset);
}

// ---------------------------------------------------------------------------
// Audio: passed on as it comes, with holes filled by silence

int ASTranscodingTask::addAudioFrame(int64_t* audioTime, int64_t start)
{
    ASAudioFrame* frame = m_pendingAudio;
    m_pendingAudio = nullptr;
    if (!frame) {
        frame = m_input->nextAudio();
        if (!frame)
            return emptyHanded(ASMediaTypeAudio);
        noteProgress();
    }
    const int64_t pts = frame->getFramePts();
    if (pts < start) {
        frame->release();
        return kStepContinue;
    }
    const int64_t window = windowLength(start);
    start += m_audioShift;
    if (needPadAudioFrame(frame, *audioTime, start)) {
        if (!padAudioFrame(frame, audioTime, start)) {
            frame->release();
            return kStepRefused;
        }
        if (needPadAudioFrame(frame, *audioTime, start) && *audioTime < window && !canceled()) {
            // The rest of the hole is filled as the picture catches up.
            if (m_pictureTime >= 0) {
                m_pendingAudio = frame;
                return kStepContinue;
            }
            // Nothing shows that the rest of the hole is real time: the
            // sound goes on from here.
            const int64_t unfilled = pts - start - *audioTime;
            m_audioShift += unfilled;
            start += unfilled;
        }
    }
    if ((m_convertTime != 0 && pts - m_audioShift >= m_convertTime) || *audioTime >= window) {
        frame->release();
        return kStepFinished;
    }
    const ASAudioDescription* description = frame->getAudioDes();
    const int num = description->ASFrameDescription::timeBaseNum();
    const int den = description->ASFrameDescription::timeBaseDen();
    if (num != 0 && den != 0) {
        const float ticksPerUnit = static_cast<float>(ASTimebase) * static_cast<float>(num) / static_cast<float>(den);
        frame->setFramePts(static_cast<int64_t>(static_cast<float>(pts - start) / ticksPerUnit));
    }
    const int added = m_destination->addAudioFrame(frame);
    if (added < 0) {
        frame->release();
        return kStepRefused;
    }
    ++m_audioFramesWritten;
    advanceAudioTime(frame, audioTime);
    frame->release();
    return kStepContinue;
}

void ASTranscodingTask::advanceAudioTime(const ASAudioFrame* frame, int64_t* audioTime)
{
    const ASAudioDescription* description = frame->getAudioDes();
    const int rate = description->sampleRate();
    if (rate <= 0) {
        *audioTime += frame->frameDuration();
        return;
    }
    const double exact = static_cast<double>(description->numOfSample()) * static_cast<double>(ASTimebase) / rate
        + m_audioTimeRemainder;
    const double whole = std::floor(exact);
    m_audioTimeRemainder = exact - whole;
    *audioTime += static_cast<int64_t>(whole);
}

bool ASTranscodingTask::needPadAudioFrame(const ASAudioFrame* frame, int64_t audioTime, int64_t start) const
{
    const int64_t rel = frame->getFramePts() - start;
    return rel > audioTime && rel - audioTime > frame->frameDuration();
}

// How far silence may reach now: up to the picture written so far (plus
// the slot being filled) while there is one, else over a hole of modest
// length only; never past the window.
int64_t ASTranscodingTask::silenceLimit(int64_t audioTime, int64_t hole) const
{
    int64_t limit = audioTime;
    if (m_pictureTime >= 0)
        limit = m_pictureTime;
    else if (hole <= kMaxLoneHole)
        limit = audioTime + hole;
    return std::min(limit, audioTime + hole);
}

int64_t ASTranscodingTask::windowLength(int64_t start) const
{
    if (m_convertTime == 0)
        return std::numeric_limits<int64_t>::max();
    return std::max<int64_t>(0, m_convertTime - start);
}

bool ASTranscodingTask::padAudioFrame(const ASAudioFrame* frame, int64_t* audioTime, int64_t start)
{
    const ASAudioDescription* description = frame->getAudioDes();
    const int64_t rel = frame->getFramePts() - start;
    const int rate = description->sampleRate();
    const int64_t target = std::min(silenceLimit(*audioTime, rel - *audioTime), windowLength(m_windowStart));
    if (rate <= 0 || target <= *audioTime)
        return true;
    int64_t missing = static_cast<int64_t>(rate) * (target - *audioTime) / ASTimebase;
    int64_t pts = *audioTime;
    // A long hole takes a while to fill; a stop must not wait for it.
    while (missing > 0 && !canceled()) {
        const int count = static_cast<int>(std::min<int64_t>(missing, int64_t(rate) * kMaxSilenceSeconds));
        ASAudioFrame* silence = new ASAudioFrame(rate, description->format(), count, description->channel(), pts);
        silence->doSilence();
        const bool accepted = m_destination->addAudioFrame(silence) >= 0;
        silence->release();
        if (!accepted)
            return false;
        ++m_audioFramesWritten;
        missing -= count;
        pts += int64_t(count) * ASTimebase / rate;
    }
    *audioTime = target;
    m_audioTimeRemainder = 0;
    return true;
}

// ---------------------------------------------------------------------------
// Copied streams: packets as they are, shifted to the output's start

int64_t ASTranscodingTask::packetTicks(ASMediaType type, int64_t stamp) const
{
    const AVRational base = m_packetTimeBase[type];
    return base.num > 0 && base.den > 0 ? av_rescale_q(stamp, base, AVRational{ 1, int(ASTimebase) }) : stamp;
}

// The output starts at the first key frame: the pictures before it cannot
// be decoded on their own. With a window start the source was sought to
// the key frame at or before it, and the whole output (sound too) starts
// there, so that picture and sound stay together.
int ASTranscodingTask::addVideoPacket(int64_t* videoTime)
{
    AVPacketPtr packet(m_input->nextPacket(ASMediaTypeVideo));
    if (!packet)
        return emptyHanded(ASMediaTypeVideo);
    noteProgress();
    const int64_t shown = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
    if (!m_copyStarted) {
        if (!(packet->flags & AV_PKT_FLAG_KEY) || shown == AV_NOPTS_VALUE)
            return kStepContinue;
        m_windowStart = std::min(m_convertStartTime, packetTicks(ASMediaTypeVideo, shown));
        m_outputStart = m_windowStart;
        m_copyStarted = true;
    }
    const int64_t decoded = packet->dts != AV_NOPTS_VALUE ? packet->dts : shown;
    if (m_convertTime != 0 && decoded != AV_NOPTS_VALUE && packetTicks(ASMediaTypeVideo, decoded) >= m_convertTime)
        return kStepFinished;
    return writePacket(ASMediaTypeVideo, packet.get(), videoTime);
}

int ASTranscodingTask::addAudioPacket(int64_t* audioTime)
{
    AVPacketPtr packet(m_input->nextPacket(ASMediaTypeAudio));
    if (!packet)
        return emptyHanded(ASMediaTypeAudio);
    noteProgress();
    if (packet->pts != AV_NOPTS_VALUE) {
        const int64_t pts = packetTicks(ASMediaTypeAudio, packet->pts);
        // Without a window the first packets stay, priming included.
        if (m_windowStart > 0 && pts < m_windowStart)
            return kStepContinue;
        if (m_convertTime != 0 && pts >= m_convertTime)
            return kStepFinished;
    }
    return writePacket(ASMediaTypeAudio, packet.get(), audioTime);
}

int ASTranscodingTask::writePacket(ASMediaType type, AVPacket* packet, int64_t* time)
{
    const AVRational base = m_packetTimeBase[type];
    const int64_t shift = base.num > 0 && base.den > 0 ? av_rescale_q(m_windowStart, AVRational{ 1, int(ASTimebase) }, base)
                                                       : m_windowStart;
    if (packet->pts != AV_NOPTS_VALUE)
        packet->pts -= shift;
    if (packet->dts != AV_NOPTS_VALUE)
        packet->dts -= shift;
    if (m_destination->addPacket(type, packet) < 0)
        return kStepRefused;
    ++(type == ASMediaTypeVideo ? m_videoFramesWritten : m_audioFramesWritten);
    const int64_t stamp = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
    if (stamp != AV_NOPTS_VALUE)
        *time = std::max(*time, packetTicks(type, stamp + std::max<int64_t>(packet->duration, 0)));
    return kStepContinue;
}

bool ASTranscodingTask::copiesStream(ASMediaType type) const
{
    return m_destination && m_destination->copiesStream(type);
}

std::string ASTranscodingTask::copyNote() const
{
    const bool video = copiesStream(ASMediaTypeVideo);
    const bool audio = copiesStream(ASMediaTypeAudio);
    if (!video && !audio)
        return {};
    std::string note = video && audio ? "video and audio copied as they are"
        : video                       ? "video copied as it is"
                                      : "audio copied as it is";
    const int64_t start = m_outputStart.load();
    if (video && m_convertStartTime > 0 && start < m_convertStartTime) {
        char text[96];
        std::snprintf(text, sizeof text, "; the cut starts at the key frame at %.2f s",
                      static_cast<double>(start) / ASTimebase);
        note += text;
    }
    return note;
}

// ---------------------------------------------------------------------------
// Progress of the source

// The source gave nothing: the stream has ended, or is not ready yet.
int ASTranscodingTask::emptyHanded(ASMediaType type)
{
    if (m_input->decodeEnd(type))
        return kStepFinished;
    stalled();
    return kStepContinue;
}

void ASTranscodingTask::noteProgress()
{
    m_idlePolls = 0;
    m_lastProgressMs = nowMilliseconds();
}

bool ASTranscodingTask::stalled()
{
    if (++m_idlePolls > kBusyPolls)
        m_event.waitEvent(1);
    if (nowMilliseconds() - m_lastProgressMs > kStallMilliseconds)
        m_stalled = true;
    return m_stalled;
}

// ---------------------------------------------------------------------------
// Notifications

void ASTranscodingTask::sendProgress(int64_t done, int64_t total, float* last)
{
    if (!m_delegate || total <= 0)
        return;
    const float percent = static_cast<float>(done) / static_cast<float>(total);
    if (percent <= 1.0f && static_cast<double>(percent) - static_cast<double>(*last) > 0.001) {
        m_delegate->taskProcessAtPercent(percent);
        *last = percent;
    }
}

void ASTranscodingTask::sendStateWith(ASTranscodingState state, ASTranscodingCompleteResult result)
{
    m_state = state;
    if (!m_delegate)
        return;
    if (state == ASTranscodingStateFinished) {
        m_delegate->taskProcessAtPercent(1.0f);
        m_delegate->taskCompleteWithResultCode(result);
    } else if (state == ASTranscodingStateRunning) {
        m_delegate->taskStart();
    }
}

// ---------------------------------------------------------------------------
// Track selection

bool ASTranscodingTask::chooseBurntSubtitle()
{
    const ASFormatDescription* preset = m_destination->formatDescription();
    const int stream = preset ? preset->trackSelection().burntSubtitle() : -1;
    if (stream < 0)
        return true;
    ASIOSource* io = m_source->ioSource();
    const AVCodecParameters* parameters = io ? io->codecParametersAtIndex(static_cast<unsigned>(stream)) : nullptr;
    const std::string name = "subtitle #" + std::to_string(stream);
    if (!parameters || parameters->codec_type != AVMEDIA_TYPE_SUBTITLE) {
        setFailureReason(io ? "stream #" + std::to_string(stream) + " is no subtitle track of the input"
                            : std::string("subtitles cannot be burnt into a merged output"));
        return false;
    }
    if (ASKeptTrack::isTextSubtitle(parameters->codec_id)) {
        setFailureReason(name + " is a text track: keep it as a text track, or burn it in with the editor's "
                                "subtitle setting");
        return false;
    }
    if (io->getCurrentSubtitleStream() != stream)
        io->setCurrentSubtitleStream(static_cast<unsigned>(stream));
    return true;
}

void ASTranscodingTask::keepExtraTracks()
{
    m_keptStreams = m_destination->keptStreams();
    m_keptIO = m_keptStreams.empty() ? nullptr : m_source->ioSource();
    if (!m_keptIO)
        return;
    for (unsigned stream : m_keptStreams) {
        // A current stream's packets go to its decoder, not to the kept
        // queue; a text subtitle track is never burnt in by it anyway.
        if (static_cast<int>(stream) == m_keptIO->getCurrentSubtitleStream())
            m_keptIO->setCurrentSubtitleStream(static_cast<unsigned>(-1));
        m_keptIO->keepStream(stream);
    }
    // What was read ahead since the window's seek went past the kept
    // queues: reading starts at the window again.
    m_source->seekTo(m_convertStartTime);
}

bool ASTranscodingTask::drainKeptTracks()
{
    if (!m_keptIO)
        return true;
    for (size_t track = 0; track < m_keptStreams.size(); ++track) {
        while (AVPacket* parked = m_keptIO->takeKeptPacket(m_keptStreams[track])) {
            AVPacketPtr packet(parked);
            if (m_destination->addKeptPacket(track, packet.get(), m_windowStart, m_convertTime) < 0)
                return false;
        }
    }
    return true;
}

void ASTranscodingTask::stopKeepingTracks()
{
    if (m_keptIO)
        m_keptIO->stopKeepingStreams();
    m_keptIO = nullptr;
}

void ASTranscodingTask::addMetaData()
{
    ASMetadata* metadata = m_source->metaData();
    if (metadata && metadata->metaPacket())
        m_destination->addMetaPacket(metadata->metaPacket());
}
