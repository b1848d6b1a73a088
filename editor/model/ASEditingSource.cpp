/*
 * Wraps a transcoding source so that what a reader pulls out has already been through an editing
 * context, while every other query goes straight to the wrapped source. The source and the context
 * are retained for the wrapper's whole life. Video and audio frames are first checked against the
 * context's failure and the source's duration, then handed to the context's graphs. Audio is
 * shifted to count from the cut start while it is inside the filters, then shifted back. Stream
 * copying and packet reading reuse the same duration rule, so copied and decoded streams end at
 * the same point.
 */
#include "ASEditingSource.h"

extern "C" {
#include <libavcodec/packet.h>
#include <libavutil/frame.h>
#include <libavutil/mathematics.h>
}

#include "ASAudioFrame.h"
#include "ASVideoDescription.h"
#include "ASVideoEditorContext.h"
#include "ASVideoFrame.h"
#include "ASVideoSettingCrop.h"
#include "ASVideoSettingsCut.h"
#include "ASVideoSettingsItem.h"
#include "ASVideoSettingVolume.h"

// Both are retained here and released in the destructor, so a caller may release its own
// references right after construction.
ASEditingSource::ASEditingSource(ASTranscodingSource* source, ASVideoEditorContext* context)
    : m_source(source), m_context(context)
{
    m_source->retain();
    m_context->retain();
}

ASEditingSource::~ASEditingSource()
{
    // The first frame is a deep copy that this object owns, so it is released before the context
    // and the source.
    if (m_firstVideoFrame)
        m_firstVideoFrame->release();
    m_context->release();
    m_source->release();
}

const ASVideoFrame* ASEditingSource::firstVideoFrame() const { return m_firstVideoFrame; }

int64_t ASEditingSource::cutStart() const
{
    // A start below 1, such as 0 or -1, means the cut has no start, so the window opens at the
    // file's beginning.
    const int64_t start = m_context->cutModel()->startTime();
    return start >= 1 ? start : 0;
}

int64_t ASEditingSource::cutLength()
{
    const ASVideoSettingsCut* cut = m_context->cutModel();
    // An end of 0 or less means the cut has no end: with no end, the length is the whole file
    // duration. Example: start 2000000 and end 5000000 give 3000000.
    if (cut->endTime() > 0)
        return cut->endTime() - cutStart();
    return int64_t(m_source->getFileDuration());
}

bool ASEditingSource::pastDuration(int64_t pts)
{
    // Both the duration and the pts are in microseconds here; nextPacket rescales packet stamps
    // into that unit before calling this.
    const uint64_t duration = m_source->getFileDuration();
    // A duration of 0 is treated as unknown and a missing pts cannot be compared, so neither drops
    // a frame. The test is strict, so a pts equal to the duration still passes.
    return duration > 0 && pts != AV_NOPTS_VALUE && pts > int64_t(duration);
}

bool ASEditingSource::seekTo(int64_t time) { return m_source->seekTo(time); }

std::string ASEditingSource::sourceFailureReason() const
{
    return m_context->failureReason().toStdString();
}

template <class Frame>
Frame* ASEditingSource::unlessFailed(Frame* frame) const
{
    // The context may record a failure while it edits this very frame. Checking again afterwards
    // keeps a frame made in that same call from coming out.
    if (frame && !m_context->failureReason().isEmpty()) {
        frame->release();
        return nullptr;
    }
    return frame;
}

ASAudioFrame* ASEditingSource::nextAudio()
{
    // The check comes before the read, so no source frame is consumed while an edit is failing.
    if (!sourceFailureReason().empty())
        return nullptr;
    ASAudioFrame* frame = m_source->nextAudio();
    if (!frame)
        return nullptr;
    // A frame past the duration is released, and the null return tells the reader that audio has
    // ended.
    if (pastDuration(frame->getFramePts())) {
        frame->release();
        return nullptr;
    }
    // Fades are placed on the output's timeline: inside the filters the
    // audio is counted from the cut start, then given its own time back.
    AVFrame* av = frame->frame();
    const int64_t pts = av ? av->pts : AV_NOPTS_VALUE;
    const int64_t start = cutStart();
    // The frame is shifted only when the cut starts after 0, the pts is known and the frame has a
    // time base; without a time base the offset cannot be converted.
    const bool shift = start > 0 && pts != AV_NOPTS_VALUE && frame->timeBase();
    int64_t offset = 0;
    if (shift) {
        // The start is in microseconds. Example: a start of 2000000 in a 1/48000 time base gives
        // an offset of 96000, so a pts of 100000 enters the filters as 4000.
        offset = av_rescale_q(start, AVRational{1, int(1000000)}, *frame->timeBase());
        av->pts = pts - offset;
    }
    ASAudioFrame* edited = unlessFailed(m_context->graphAudioFrameWith(frame));
    // An empty audio graph hands back the same, still shifted frame. A filtered frame also carries
    // the shifted stamp, so in both cases the offset is added back here.
    if (edited && shift && edited->frame())
        edited->setFramePts(edited->frame()->pts + offset);
    return edited;
}

ASVideoFrame* ASEditingSource::nextVideo()
{
    if (!sourceFailureReason().empty())
        return nullptr;
    ASVideoFrame* frame = nullptr;
    {
        // The lock covers the source read and the first-frame copy. The graph call comes after it,
        // because the context takes its own video lock.
        ASCriticalSectionLocker lock(m_frameLock);
        frame = m_source->nextVideo();
        if (!frame)
            return nullptr;
        if (pastDuration(frame->getFramePts())) {
            frame->release();
            return nullptr;
        }
        // The copy is taken before editing, so firstVideoFrame shows the unedited picture. The
        // frame itself is then handed to the context, which takes it over.
        if (!m_firstVideoFrame)
            m_firstVideoFrame = frame->deepCopy();
    }
    return unlessFailed(m_context->graphVideoFrameWith(frame));
}

ASSubtitleFrame* ASEditingSource::nextSubtitle() { return m_source->nextSubtitle(); }
uint64_t ASEditingSource::getFileDuration() { return m_source->getFileDuration(); }
ASMetadata* ASEditingSource::metaData() const { return m_source->metaData(); }
int ASEditingSource::subtitleCodecID() const { return m_source->subtitleCodecID(); }
ASCodecID ASEditingSource::audioCodecID() { return m_source->audioCodecID(); }
ASCodecID ASEditingSource::videoCodecID() { return m_source->videoCodecID(); }
bool ASEditingSource::hasSubtitleStream() const { return m_source->hasSubtitleStream(); }
const char* ASEditingSource::sourceFilePath() { return m_source->sourceFilePath(); }
ASIOSource* ASEditingSource::ioSource() { return m_source->ioSource(); }
AVBufferRef* ASEditingSource::contextBufferRef() { return m_source->contextBufferRef(); }

void ASEditingSource::setDecodeCacheEnabled(bool enabled) { m_source->setDecodeCacheEnabled(enabled); }

ASBufferSrcParameter* ASEditingSource::bufferSrcParameterFromStream(int stream) const
{
    return m_source->bufferSrcParameterFromStream(stream);
}

ASAudioDescription* ASEditingSource::audioDescription() const { return m_source->audioDescription(); }

ASVideoDescription* ASEditingSource::videoDescription() const
{
    // With keepEditedSize on, the edited size is written into the description object that the
    // source returned.
    ASVideoDescription* des = m_source->videoDescription();
    if (des && m_context->keepEditedSize()) {
        int width = 0;
        int height = 0;
        m_context->editedVideoSize(*des, &width, &height);
        des->setWidth(width);
        des->setHeight(height);
    }
    return des;
}

bool ASEditingSource::hasVideoStream() { return m_source->hasVideoStream(); }
bool ASEditingSource::hasAudioStream() { return m_source->hasAudioStream(); }
bool ASEditingSource::decodeEnd(ASMediaType type)
{
    // While an edit fails, both streams report their end, so a conversion stops instead of waiting
    // for frames that never come.
    return !sourceFailureReason().empty() || m_source->decodeEnd(type);
}
float ASEditingSource::getVideoFrameRate() { return m_source->getVideoFrameRate(); }
int64_t ASEditingSource::getVideoFrameRateNum() const { return m_source->getVideoFrameRateNum(); }
int64_t ASEditingSource::getVideoFrameRateDen() const { return m_source->getVideoFrameRateDen(); }
const char* ASEditingSource::inputFormatName() const { return m_source->inputFormatName(); }
int64_t ASEditingSource::getStartTime(ASMediaType type) { return m_source->getStartTime(type); }
// Merges play the same window as the cut: they start at cutStart and run for cutLength.
int64_t ASEditingSource::mergeStartTime() { return cutStart(); }
int64_t ASEditingSource::mergeLength() { return cutLength(); }

const AVCodecParameters* ASEditingSource::streamParameters(ASMediaType type, AVRational* timeBase) const
{
    return m_source->streamParameters(type, timeBase);
}

namespace {

// The crop item always gives its step; one that keeps the whole picture
// changes nothing.
bool keepsWholePicture(const ASVideoSettingCrop* crop)
{
    // Example: a 1920x1080 size cropped at 0,0 to 1920x1080 keeps the whole picture. Any offset or
    // smaller frame leaves part of it out.
    return crop->frameLeft() == 0 && crop->frameTop() == 0 && crop->frameWidth() == crop->sizeWidth()
        && crop->frameHeight() == crop->sizeHeight();
}

} // namespace

bool ASEditingSource::editsTouch(ASMediaType type) const
{
    const ASVideoSettingsItem* volume = m_context->volumeItem();
    const ASVideoSettingCrop* crop = m_context->cropItem();
    // Items are walked by index. The volume item counts only for audio and every other item counts
    // only for video.
    for (int index = 0; index < m_context->numOfItems(); ++index) {
        ASVideoSettingsItem* item = m_context->getItemWith(index);
        const bool changesSound = item == volume;
        // A null item, an item of the other media kind, or a crop that keeps everything is
        // skipped. Of the rest, only an item with filter steps counts as touching the stream.
        if (!item || changesSound != (type == ASMediaTypeAudio) || (item == crop && keepsWholePicture(crop)))
            continue;
        if (!item->filterArr().empty())
            return true;
    }
    return false;
}

bool ASEditingSource::canCopyStream(ASMediaType type) const
{
    // A stream is copied only when no edit touches it and the wrapped source can copy it as well.
    return !editsTouch(type) && m_source->canCopyStream(type);
}

AVPacket* ASEditingSource::nextPacket(ASMediaType type)
{
    AVPacket* packet = m_source->nextPacket(type);
    AVRational timeBase{0, 1};
    // A packet is passed on unchecked when the stream's time base is unknown or not positive, or
    // the packet has no pts, because it then cannot be compared with the duration.
    if (!packet || !m_source->streamParameters(type, &timeBase) || timeBase.num <= 0 || packet->pts == AV_NOPTS_VALUE)
        return packet;
    // Example: a pts of 90000 in a 1/90000 time base becomes 1000000 microseconds. It is compared
    // with the duration, and a packet past it is freed.
    if (pastDuration(av_rescale_q(packet->pts, timeBase, AVRational{1, 1000000}))) {
        av_packet_free(&packet);
        return nullptr;
    }
    return packet;
}
