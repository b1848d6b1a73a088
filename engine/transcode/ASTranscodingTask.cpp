#include "ASTranscodingTask.h"

#include "ASLog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ASAudioDescription.h"
#include "ASAudioFrame.h"
#include "ASFormatDescription.h"
#include "ASMetadata.h"
#include "ASTimebase.h"
#include "ASTranscodingDestination.h"
#include "ASTranscodingSource.h"
#include "ASVideoFrame.h"

namespace {

// A hole is filled in pieces of at most this many seconds, so that a long
// hole never needs one huge block of silence.
constexpr int kMaxSilenceSeconds = 1;

} // namespace

ASTranscodingTask::ASTranscodingTask(ASTranscodingSource* source, ASTranscodingDestination* destination)
    : m_source(source)
    , m_destination(destination)
{
}

ASTranscodingTask::~ASTranscodingTask()
{
    if (isRunning())
        setCanceled(true);
    waitUtilExit();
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
    else if (preset->getAudioDes() && !presetVideo && !source->hasAudioStraam())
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
void ASTranscodingTask::excute(void*)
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

    while (!(audioDone && videoDone)) {
        if (canceled()) {
            result = ASTranscodingCompleteCanceled;
            break;
        }
        if (m_paused.load()) {
            waitWhilePaused();
            continue;
        }
        const bool audioTurn = videoDone || (!audioDone && audioTime < videoTime);
        int step;
        if (audioTurn) {
            step = addAudioFrame(&audioTime, m_convertStartTime);
            if (step == kStepFinished)
                audioDone = true;
            sendProgress(audioTime, total, &lastProgress);
        } else {
            step = addVideoFrame(&current, frameDuration, &videoTime, m_convertStartTime);
            if (step == kStepFinished)
                videoDone = true;
            sendProgress(videoTime, total, &lastProgress);
        }
        if (step == kStepRefused) {
            result = ASTranscodingCompleteFailed;
            // Nothing more can reach a file whose writing failed.
            if (m_destination->outputFailed())
                break;
        }
    }
    if (current)
        current->release();

    addMetaData();
    if (m_destination->finalizeTranscoding() < 0)
        result = ASTranscodingCompleteFailed;
    result = judgeResult(result);
    sendStateWith(ASTranscodingStateFinished, result);
}

ASTranscodingCompleteResult ASTranscodingTask::judgeResult(ASTranscodingCompleteResult result)
{
    if (result == ASTranscodingCompleteCanceled)
        return result;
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
    const double slotStart = static_cast<double>(*videoTime) - 0.5 * static_cast<double>(frameDuration);
    if (*current && slotStart > static_cast<double>((*current)->getFramePts() - start)) {
        (*current)->release();
        *current = nullptr;
    }
    if (!*current) {
        *current = m_source->nextVideo();
        if (!*current)
            return m_source->decodeEnd(ASMediaTypeVideo) ? kStepFinished : kStepContinue;
    }
    const int64_t pts = (*current)->getFramePts();
    if (m_convertTime != 0 && pts >= m_convertTime)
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

// ---------------------------------------------------------------------------
// Audio: passed on as it comes, with holes filled by silence

int ASTranscodingTask::addAudioFrame(int64_t* audioTime, int64_t start)
{
    ASAudioFrame* frame = m_source->nextAudio();
    if (!frame)
        return m_source->decodeEnd(ASMediaTypeAudio) ? kStepFinished : kStepContinue;
    const int64_t pts = frame->getFramePts();
    if (pts < start) {
        frame->release();
        return kStepContinue;
    }
    if (needPadAudioFrame(frame, *audioTime, start))
        padAudioFrame(frame, audioTime, start);
    if (m_convertTime != 0 && pts >= m_convertTime) {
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

void ASTranscodingTask::padAudioFrame(const ASAudioFrame* frame, int64_t* audioTime, int64_t start)
{
    const ASAudioDescription* description = frame->getAudioDes();
    const int64_t rel = frame->getFramePts() - start;
    const int rate = description->sampleRate();
    int64_t missing = static_cast<int64_t>(rate) * (rel - *audioTime) / ASTimebase;
    int64_t pts = *audioTime;
    bool accepted = true;
    // A long hole takes a while to fill; a stop must not wait for it.
    while (missing > 0 && accepted && !canceled()) {
        const int count = static_cast<int>(std::min<int64_t>(missing, int64_t(rate) * kMaxSilenceSeconds));
        ASAudioFrame* silence = new ASAudioFrame(rate, description->format(), count, description->channel(), pts);
        silence->doSilence();
        accepted = m_destination->addAudioFrame(silence) >= 0;
        if (accepted)
            ++m_audioFramesWritten;
        silence->release();
        missing -= count;
        pts += int64_t(count) * ASTimebase / rate;
    }
    if (accepted) {
        *audioTime = rel;
        m_audioTimeRemainder = 0;
    }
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

void ASTranscodingTask::addMetaData()
{
    ASMetadata* metadata = m_source->metaData();
    if (metadata && metadata->metaPacket())
        m_destination->addMetaPacket(metadata->metaPacket());
}
