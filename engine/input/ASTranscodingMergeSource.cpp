/*
 * Joins member sources end to end. Frames pulled from the playing member are restamped by
 * m_offset, the sum of the file durations of the members already finished. When one stream of a
 * member ends, the other is stretched with a held picture or silence until both end, and then
 * applyNextSourceToWorking advances. nextAudio and nextVideo share the per-member end flags and
 * positions, so how calls to them interleave decides which stream pads. Copied streams skip
 * frames: nextPacket walks the members per stream kind with its own cursor set by placePackets.
 * Every list change and every seek goes through restart.
 */
#include "ASTranscodingMergeSource.h"

#include "ASLog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "ASAudioDescription.h"
#include "ASAudioFrame.h"
#include "ASTimebase.h"
#include "ASVideoDescription.h"
#include "ASVideoFrame.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libavutil/mathematics.h>
#include <libavutil/samplefmt.h>
}

namespace {

// Silence padding is made of frames this many samples long, in stereo, at the member's rate or
// 44100 Hz when it reports none.
constexpr int kSilenceSamples = 1024;
constexpr int kSilenceChannels = 2;
constexpr int kSilenceFallbackRate = 44100;
// Frame rate used to step a held picture when the playing member reports none.
constexpr float kHoldFallbackFrameRate = 25.0f;

// Ticks (member or merged timeline) to units of num/den, truncated.
int64_t ticksToUnits(int64_t ticks, int num, int den)
{
    // num is widened to 64 bits before it is multiplied by ASTimebase, so the product cannot
    // overflow an int; the rescale rounds toward zero.
    return av_rescale_rnd(ticks, den, int64_t(num) * ASTimebase, AV_ROUND_ZERO);
}

// Units of num/den to ticks, truncated.
int64_t unitsToTicks(int64_t units, int num, int den)
{
    return av_rescale_rnd(units, int64_t(num) * ASTimebase, den, AV_ROUND_ZERO);
}

// A frame without a time base reads as 0/0, which callers treat as unusable.
void timeBaseOf(const ASFrame* frame, int* num, int* den)
{
    const AVRational* timeBase = frame->timeBase();
    *num = timeBase ? timeBase->num : 0;
    *den = timeBase ? timeBase->den : 0;
}

// Moves a member's frame onto the merged timeline: its time plus the member's
// offset, restamped in its own time base (1/fallbackDen when it has none).
// Returns the frame's time on the merged timeline, in ticks.
int64_t moveToMergedTime(ASFrame* frame, int64_t offset, int fallbackDen)
{
    int num = 0;
    int den = 0;
    timeBaseOf(frame, &num, &den);
    // A frame without a usable time base is given 1/fallbackDen, so the conversion below never
    // divides by zero.
    if (num <= 0 || den <= 0) {
        num = 1;
        den = fallbackDen;
        frame->setTimeBase(num, den);
    }
    // getFramePts is treated as ticks here, since the offset in ticks is added to it, while
    // setFramePts takes time-base units.
    const int64_t merged = frame->getFramePts() + offset;
    frame->setFramePts(ticksToUnits(merged, num, den));
    return merged;
}

} // namespace

ASTranscodingMergeSource::ASTranscodingMergeSource() = default;

// Null entries are skipped. Each kept member gets one reference, which the destructor drops.
ASTranscodingMergeSource::ASTranscodingMergeSource(const std::vector<ASTranscodingSource*>& sources)
{
    for (ASTranscodingSource* source : sources) {
        if (!source)
            continue;
        source->retain();
        m_sources.push_back(source);
    }
    restart();
}

ASTranscodingMergeSource::~ASTranscodingMergeSource()
{
    // Drops the held picture's reference before the members are released.
    setLastVideoFrame(nullptr);
    for (ASTranscodingSource* source : m_sources)
        source->release();
}

ASTranscodingSource* ASTranscodingMergeSource::firstSource() const
{
    return m_sources.empty() ? nullptr : m_sources.front();
}

// ---------------------------------------------------------------------------
// Member list

void ASTranscodingMergeSource::addSource(ASTranscodingSource* source, int index)
{
    if (!source)
        return;
    const int count = static_cast<int>(m_sources.size());
    // Index 1 always appends, even to an empty list. Otherwise 0..count is valid, and count itself
    // also appends.
    if (index != 1 && (index < 0 || index > count)) {
        ASLog::output("input", this, "Error, function ASTranscodingMergeSource::addSource index beyond bounds\n");
        return;
    }
    source->retain();
    if (index == 1)
        m_sources.push_back(source);
    else
        m_sources.insert(m_sources.begin() + index, source);
    // Any list change restarts playback at the first member, dropping positions, end flags and the
    // held picture.
    restart();
}

void ASTranscodingMergeSource::removeSource(ASTranscodingSource* source)
{
    // When a member was added twice, only its first occurrence is removed.
    auto found = std::find(m_sources.begin(), m_sources.end(), source);
    if (found == m_sources.end()) {
        ASLog::output("input", this, "Error, function ASTranscodingMergeSource::removeSource cannot find source\n");
        return;
    }
    m_sources.erase(found);
    // restart below resets m_workingSource, which may have pointed at the released member.
    source->release();
    restart();
}

void ASTranscodingMergeSource::removeSourceAtIndex(int index)
{
    if (index < 0 || index >= static_cast<int>(m_sources.size())) {
        ASLog::output("input", this, "Error, function ASTranscodingMergeSource::removeSourceAtIndex index beyond bounds\n");
        return;
    }
    ASTranscodingSource* source = m_sources[index];
    m_sources.erase(m_sources.begin() + index);
    source->release();
    restart();
}

void ASTranscodingMergeSource::moveSource(int from, int to)
{
    if (from < 0 || from >= static_cast<int>(m_sources.size())) {
        ASLog::output("input", this, "Error, function ASTranscodingMergeSource::removeSourceAtIndex index beyond bounds\n");
        return;
    }
    // Checked before the member is taken out, so that a bad target does not
    // lose it.
    const int countWithout = static_cast<int>(m_sources.size()) - 1;
    // Bounded by the count without the moved member, as addSource will see it: with 3 members,
    // `to` may be 0..2, or 1.
    if (to != 1 && (to < 0 || to > countWithout)) {
        ASLog::output("input", this, "Error, function ASTranscodingMergeSource::addSource index beyond bounds\n");
        return;
    }
    ASTranscodingSource* source = m_sources[from];
    // The extra reference keeps the member alive between removeSourceAtIndex releasing it and
    // addSource retaining it again. Both calls restart playback.
    source->retain();
    removeSourceAtIndex(from);
    addSource(source, to);
    source->release();
}

void ASTranscodingMergeSource::moveSource(ASTranscodingSource* source, int to)
{
    auto found = std::find(m_sources.begin(), m_sources.end(), source);
    if (found == m_sources.end()) {
        ASLog::output("input", this, "Error, function ASTranscodingMergeSource::removeSource cannot find source\n");
        return;
    }
    moveSource(static_cast<int>(found - m_sources.begin()), to);
}

// Puts every piece of playback state back at the start of the first member: offset, end flags,
// positions, held picture and packet cursors.
void ASTranscodingMergeSource::restart()
{
    m_workingSource = firstSource();
    m_offset = 0;
    m_audioDecodeEnded = m_videoDecodeEnded = false;
    m_memberAudioEnded = m_memberVideoEnded = false;
    // Until nextVideo is called again, nextAudio moves on to the next member instead of padding
    // with silence.
    m_videoPulled = false;
    m_audioPosition = m_videoPosition = 0;
    setLastVideoFrame(nullptr);
    placePackets(0, 0);
}

void ASTranscodingMergeSource::placePackets(size_t member, int64_t offset)
{
    for (int type : { ASMediaTypeVideo, ASMediaTypeAudio }) {
        m_packetMember[type] = member;
        m_packetOffset[type] = offset;
        // INT64_MIN lets the first packet's dts pass nextPacket's going-back check.
        m_lastPacketTime[type] = INT64_MIN;
    }
    // Held pictures wait for sound frames again until audio packets are asked for.
    m_audioPacketsTaken = false;
}

// ---------------------------------------------------------------------------
// Timeline

uint64_t ASTranscodingMergeSource::getFileDuration()
{
    // The duration is the sum of the members' window lengths, not of their file durations.
    return static_cast<uint64_t>(mergeLength());
}

int64_t ASTranscodingMergeSource::mergeLength()
{
    int64_t total = 0;
    // Each member adds only its window length, not its whole file.
    for (ASTranscodingSource* source : m_sources)
        total += source->mergeLength();
    return total;
}

int64_t ASTranscodingMergeSource::windowEnd(ASTranscodingSource* source)
{
    // End of the member's window on its own timeline; a frame stamped past it ends that member's
    // stream.
    return source->mergeStartTime() + source->mergeLength();
}

// The offset of the member sought is the sum of the durations before it, as
// when playback reaches it: the whole timeline then stays consistent,
// whichever member the seek lands in.
bool ASTranscodingMergeSource::seekTo(int64_t time)
{
    // durations sums file durations to pick the member and its offset, and lengths sums window
    // lengths to give the time passed to the member. For members of 10 s and 8 s and a time of 12
    // s, the second member is chosen at offset 10 s.
    int64_t durations = 0;
    int64_t lengths = 0;
    for (size_t member = 0; member < m_sources.size(); ++member) {
        ASTranscodingSource* source = m_sources[member];
        const int64_t duration = static_cast<int64_t>(source->getFileDuration());
        if (durations + duration > time) {
            // restart clears the end flags and the held picture; the chosen member and its offset
            // then replace the first member's.
            restart();
            m_workingSource = source;
            m_offset = durations;
            // Silence and held pictures continue from the member's start on the merged timeline.
            m_audioPosition = m_videoPosition = durations;
            placePackets(member, durations);
            return source->seekTo(time - lengths);
        }
        durations += duration;
        lengths += source->mergeLength();
    }
    // A time at or past the summed durations changes nothing.
    return false;
}

bool ASTranscodingMergeSource::hasNextSource() const
{
    // False also when no member is playing or the playing one is not in the list.
    auto found = std::find(m_sources.begin(), m_sources.end(), m_workingSource);
    return found != m_sources.end() && found + 1 != m_sources.end();
}

bool ASTranscodingMergeSource::applyNextSourceToWorking()
{
    // The finished member's file duration (not its window length) is added, which matches the
    // offsets seekTo uses.
    if (m_workingSource)
        m_offset += static_cast<int64_t>(m_workingSource->getFileDuration());
    auto found = std::find(m_sources.begin(), m_sources.end(), m_workingSource);
    if (found == m_sources.end()) {
        ASLog::output("input", this, "error, not find source\n");
        m_workingSource = nullptr;
        return false;
    }
    // Cleared even at the last member, where the playing member becomes null.
    m_memberAudioEnded = m_memberVideoEnded = false;
    if (found + 1 == m_sources.end()) {
        m_workingSource = nullptr;
        return false;
    }
    m_workingSource = *(found + 1);
    return true;
}

std::string ASTranscodingMergeSource::sourceFailureReason() const
{
    for (const ASTranscodingSource* source : m_sources) {
        std::string reason = source->sourceFailureReason();
        if (!reason.empty())
            return reason;
    }
    return std::string();
}

bool ASTranscodingMergeSource::decodeEnd(ASMediaType type)
{
    // No member playing counts as ended, so an empty or finished merge reports its audio done.
    if (type == ASMediaTypeAudio)
        return m_audioDecodeEnded || !m_workingSource;
    return true;
}

// ---------------------------------------------------------------------------
// Audio

ASAudioFrame* ASTranscodingMergeSource::nextAudio()
{
    // A failure in any member ends the merge's audio.
    if (!m_workingSource || !sourceFailureReason().empty()) {
        m_audioDecodeEnded = true;
        return nullptr;
    }
    if (!m_memberAudioEnded) {
        ASAudioFrame* frame = m_workingSource->nextAudio();
        // A null frame, or one stamped past the window end, ends this member's audio; such a frame
        // is released.
        if (frame && frame->getFramePts() <= windowEnd(m_workingSource)) {
            // Audio frames without a time base get 1/sampleRate, and max keeps a zero rate from
            // being used.
            m_audioPosition = moveToMergedTime(frame, m_offset, std::max(1, frame->getAudioDes()->sampleRate()));
            return frame;
        }
        if (frame)
            frame->release();
        m_memberAudioEnded = true;
    }
    // At the last member, audio ends here even while its video still runs.
    if (!hasNextSource()) {
        m_audioDecodeEnded = true;
        return nullptr;
    }
    // Pads with silence while this member's video runs and someone pulls video. An audio-only
    // output moves to the next member at once.
    if (!m_memberVideoEnded && m_videoPulled)
        return createSilenceFrame();
    // Each recursion starts at a later member, so its depth is bounded by the member count.
    if (!applyNextSourceToWorking())
        return nullptr;
    return nextAudio();
}

ASAudioFrame* ASTranscodingMergeSource::createSilenceFrame()
{
    int rate = 0;
    // The description reference is released once its rate has been read.
    if (ASAudioDescription* description = m_workingSource->audioDescription()) {
        rate = description->sampleRate();
        description->release();
    }
    if (rate <= 0)
        rate = kSilenceFallbackRate;
    // A new S32 frame each call, which the caller releases.
    ASAudioFrame* silence = new ASAudioFrame(rate, AV_SAMPLE_FMT_S32, kSilenceSamples, kSilenceChannels, 0);
    silence->doSilence();
    silence->setTimeBase(1, rate);
    // The position is advanced first, and the frame takes the advanced value; at 48000 Hz each
    // frame adds 1024*ASTimebase/48000 ticks.
    m_audioPosition += int64_t(kSilenceSamples) * ASTimebase / rate;
    // Ticks back to 1/rate units, with the 64-bit product taken before the division.
    silence->setFramePts(int64_t(rate) * m_audioPosition / ASTimebase);
    return silence;
}

// ---------------------------------------------------------------------------
// Video

ASVideoFrame* ASTranscodingMergeSource::nextVideo()
{
    // Once set, m_videoDecodeEnded keeps video ended until restart.
    if (!m_workingSource || m_videoDecodeEnded || !sourceFailureReason().empty())
        return nullptr;
    // Marks that video is consumed, which makes nextAudio pad with silence instead of skipping
    // ahead.
    m_videoPulled = true;
    if (!m_memberVideoEnded) {
        ASVideoFrame* frame = m_workingSource->nextVideo();
        if (frame && frame->getFramePts() <= windowEnd(m_workingSource)) {
            // Video frames without a time base get 1/ASTimebase, that is, ticks.
            m_videoPosition = moveToMergedTime(frame, m_offset, static_cast<int>(ASTimebase));
            // Referenced so holdLastPicture can repeat it.
            setLastVideoFrame(frame);
            return frame;
        }
        if (frame)
            frame->release();
        m_memberVideoEnded = true;
    }
    // Null here means both streams of this member are done.
    if (ASVideoFrame* held = holdLastPicture())
        return held;
    if (!hasNextSource()) {
        m_videoDecodeEnded = true;
        return nullptr;
    }
    // applyNextSourceToWorking has already added this member's duration to m_offset.
    if (!applyNextSourceToWorking())
        return nullptr;
    return nextVideo();
}

// The member's video has ended: its last picture is shown again, one frame
// later each time, while the member's audio still runs or reaches beyond
// the picture. Null once the member is finished. A member that never showed
// a picture (audio only) holds a black one, so that the video of the members
// after it is not cut off.
ASVideoFrame* ASTranscodingMergeSource::holdLastPicture()
{
    // Without any picture yet, a black one is built from the first member that has a video
    // description, in a 1/1000 time base.
    if (!m_lastVideoFrame) {
        ASVideoDescription* description = nullptr;
        for (ASTranscodingSource* source : m_sources) {
            if ((description = source->videoDescription()))
                break;
        }
        if (!description)
            return nullptr;
        description->setTimeBaseNum(1);
        description->setTimeBaseDen(1000);
        ASVideoFrame* black = new ASVideoFrame(description);
        description->release();
        AVFrame* picture = black->frame();
        // With no picture memory there is nothing to hold, so the member counts as finished.
        if (!picture || !picture->data[0]) {
            black->release();
            return nullptr;
        }
        // av_image_fill_black takes ptrdiff_t line sizes, while AVFrame stores them as int.
        const ptrdiff_t linesizes[4] = { picture->linesize[0], picture->linesize[1], picture->linesize[2],
                                         picture->linesize[3] };
        av_image_fill_black(picture->data, linesizes, static_cast<AVPixelFormat>(picture->format),
                            AVCOL_RANGE_MPEG, picture->width, picture->height);
        black->setTimeBase(1, 1000);
        // Stamped at the current video position, converted from ticks to milliseconds.
        black->setFramePts(ticksToUnits(m_videoPosition, 1, 1000));
        setLastVideoFrame(black);
        // setLastVideoFrame took its own reference, so the one from construction is dropped.
        black->release();
    }
    int num = 0;
    int den = 0;
    timeBaseOf(m_lastVideoFrame, &num, &den);
    if (num <= 0 || den <= 0)
        return nullptr;
    float frameRate = m_workingSource->getVideoFrameRate();
    if (!(frameRate > 0.0f))
        frameRate = kHoldFallbackFrameRate;
    // One frame in the held frame's units, truncated and at least 1: 1/1000 at 25 fps gives 40,
    // and 1/90000 at 30 fps gives 3000.
    const int64_t step = std::max<int64_t>(1, static_cast<int64_t>(static_cast<double>(den) / num / frameRate));
    // getAVFramePts is read in time-base units, so the step is added in the same units before
    // conversion to ticks.
    const int64_t stamp = m_lastVideoFrame->getAVFramePts() + step;
    const int64_t position = unitsToTicks(stamp, num, den);
    // Holding stops once this member's sound has ended (or goes as packets) and reaches no later
    // than the next picture. If audio ended at 10.00 s and the last picture was at 9.96 s with a
    // 40 ms step, the next position is 10.00 s and null is returned. While sound frames still
    // flow, pictures keep coming.
    if ((m_memberAudioEnded || m_audioPacketsTaken) && m_audioPosition <= position)
        return nullptr;
    // The video position advances only when a picture is handed out.
    m_videoPosition = position;
    // A new frame each time: the one handed out before may still wait in a
    // queue with its own time.
    ASVideoFrame* held = new ASVideoFrame(*m_lastVideoFrame);
    held->setFramePts(stamp);
    // The copy becomes the last frame, so the next call steps from its stamp.
    setLastVideoFrame(held);
    return held;
}

void ASTranscodingMergeSource::setLastVideoFrame(ASVideoFrame* frame)
{
    // Retaining before releasing keeps a frame that is already held from being freed when it is
    // passed in again.
    if (frame)
        frame->retain();
    if (m_lastVideoFrame)
        m_lastVideoFrame->release();
    m_lastVideoFrame = frame;
}

ASSubtitleFrame* ASTranscodingMergeSource::nextSubtitle()
{
    return nullptr;
}

// ---------------------------------------------------------------------------
// Forwarded to the member playing

ASMetadata* ASTranscodingMergeSource::metaData() const
{
    return m_workingSource ? m_workingSource->metaData() : nullptr;
}

int ASTranscodingMergeSource::subtitleCodecID() const
{
    return m_workingSource ? m_workingSource->subtitleCodecID() : 0;
}

ASCodecID ASTranscodingMergeSource::audioCodecID()
{
    // With no member playing, AAC and H.264 are reported rather than no codec.
    return m_workingSource ? m_workingSource->audioCodecID() : ASCodecIDAAC;
}

ASCodecID ASTranscodingMergeSource::videoCodecID()
{
    return m_workingSource ? m_workingSource->videoCodecID() : ASCodecIDH264;
}

bool ASTranscodingMergeSource::hasSubtitleStream() const
{
    return m_workingSource && m_workingSource->hasSubtitleStream();
}

ASBufferSrcParameter* ASTranscodingMergeSource::bufferSrcParameterFromStream(int stream) const
{
    return m_workingSource ? m_workingSource->bufferSrcParameterFromStream(stream) : nullptr;
}

ASAudioDescription* ASTranscodingMergeSource::audioDescription() const
{
    return m_workingSource ? m_workingSource->audioDescription() : nullptr;
}

ASVideoDescription* ASTranscodingMergeSource::videoDescription() const
{
    return m_workingSource ? m_workingSource->videoDescription() : nullptr;
}

float ASTranscodingMergeSource::getVideoFrameRate()
{
    return m_workingSource ? m_workingSource->getVideoFrameRate() : 0.0f;
}

int64_t ASTranscodingMergeSource::getVideoFrameRateNum() const
{
    return m_workingSource ? m_workingSource->getVideoFrameRateNum() : 0;
}

int64_t ASTranscodingMergeSource::getVideoFrameRateDen() const
{
    return m_workingSource ? m_workingSource->getVideoFrameRateDen() : 0;
}

// ---------------------------------------------------------------------------
// Copied streams

bool ASTranscodingMergeSource::storedAlike(ASMediaType type) const
{
    // The first member's parameters are the reference that every later one is compared with.
    const AVCodecParameters* first = nullptr;
    for (ASTranscodingSource* source : m_sources) {
        const AVCodecParameters* stored = source->streamParameters(type, nullptr);
        // A member plays whole only when its window starts at 0 and spans its full file duration;
        // any trimmed member forbids copying.
        const bool whole = source->mergeStartTime() == 0
            && source->mergeLength() == static_cast<int64_t>(source->getFileDuration());
        if (!stored || !whole || !source->canCopyStream(type))
            return false;
        if (!first) {
            first = stored;
            continue;
        }
        // Set-up data must match byte for byte, and two empty ones count as equal.
        const bool sameSetup = stored->extradata_size == first->extradata_size
            && (stored->extradata_size == 0
                || std::memcmp(stored->extradata, first->extradata, static_cast<size_t>(stored->extradata_size)) == 0);
        // Video compares size and pixel format; audio compares sample rate and channel count.
        const bool sameShape = type == ASMediaTypeVideo
            ? stored->width == first->width && stored->height == first->height && stored->format == first->format
            : stored->sample_rate == first->sample_rate && stored->ch_layout.nb_channels == first->ch_layout.nb_channels;
        if (stored->codec_id != first->codec_id || !sameSetup || !sameShape)
            return false;
    }
    // False for an empty merge.
    return first != nullptr;
}

const AVCodecParameters* ASTranscodingMergeSource::streamParameters(ASMediaType type, AVRational* timeBase) const
{
    if (!storedAlike(type))
        return nullptr;
    // The first member's parameters and time base stand for the whole merge.
    return m_sources.front()->streamParameters(type, timeBase);
}

bool ASTranscodingMergeSource::canCopyStream(ASMediaType type) const
{
    return storedAlike(type);
}

AVPacket* ASTranscodingMergeSource::nextPacket(ASMediaType type)
{
    if (type != ASMediaTypeVideo && type != ASMediaTypeAudio)
        return nullptr;
    AVRational mergedBase{ 0, 1 };
    // mergedBase is the first member's time base, in which every packet is handed out.
    if (m_sources.empty() || !m_sources.front()->streamParameters(type, &mergedBase))
        return nullptr;
    // From now on, held pictures no longer wait for sound frames.
    if (type == ASMediaTypeAudio)
        m_audioPacketsTaken = true;
    // References into the per-kind cursors, so progress persists across calls; video and audio
    // walk the members independently.
    size_t& member = m_packetMember[type];
    int64_t& offset = m_packetOffset[type];
    while (member < m_sources.size()) {
        ASTranscodingSource* source = m_sources[member];
        AVRational base{ 0, 1 };
        // A member without stored parameters for this kind gives no packets and is passed over.
        AVPacket* packet = source->streamParameters(type, &base) ? source->nextPacket(type) : nullptr;
        if (packet) {
            // Timestamps go from the member's own base to the merged one, and then the offset,
            // kept in ticks, is converted with 1/ASTimebase into the same base and added.
            av_packet_rescale_ts(packet, base, mergedBase);
            const int64_t shift = av_rescale_q(offset, AVRational{ 1, int(ASTimebase) }, mergedBase);
            if (packet->pts != AV_NOPTS_VALUE)
                packet->pts += shift;
            if (packet->dts != AV_NOPTS_VALUE)
                packet->dts += shift;
            // Packets cannot be cut: one that would go back in time goes.
            if (packet->dts != AV_NOPTS_VALUE && packet->dts <= m_lastPacketTime[type]) {
                av_packet_free(&packet);
                continue;
            }
            // Packets without a dts pass unchecked and leave the mark where it was.
            if (packet->dts != AV_NOPTS_VALUE)
                m_lastPacketTime[type] = packet->dts;
            return packet;
        }
        // The exhausted member's file duration moves the next one later, the same offset that
        // frames use.
        offset += static_cast<int64_t>(source->getFileDuration());
        ++member;
    }
    // member now stays past the end, so later calls also return null until placePackets resets it.
    return nullptr;
}
