#pragma once

#include <cstdint>

#include "ASCriticalSection.h"
#include "ASTranscodingSource.h"

class ASVideoEditorContext;

// A frame source that applies an editing context between a source and its
// reader, as the desktop's media items do on their conversion side:
// - video and audio frames stamped past the source's duration are dropped;
// - the first video frame read is kept (firstVideoFrame);
// - video goes through the context's graphVideoFrameWith, audio through
//   graphAudioFrameWith, with audio timestamps counted from the cut start
//   inside the filters (fades are placed on the output's timeline);
// - the window a merge or a conversion plays is the trim model's cut;
// - a stream no edit touches may be copied as it is (canCopyStream);
// - while an edit cannot be applied (the context's failureReason()), no
//   frame comes out and both streams have ended, so a conversion fails
//   with that reason instead of writing unedited pictures.
// Every other operation is passed to the wrapped source. With
// keepEditedSize on, videoDescription() reports the edited size.
//
// Create with new, free with release(). Retains the source and the context.
// The frame calls run on the conversion's worker thread.
class ASEditingSource : public ASTranscodingSource {
public:
    ASEditingSource(ASTranscodingSource* source, ASVideoEditorContext* context);
    ~ASEditingSource() override;
    ASEditingSource(const ASEditingSource&) = delete;
    ASEditingSource& operator=(const ASEditingSource&) = delete;

    // Borrowed.
    ASTranscodingSource* source() const { return m_source; }
    ASVideoEditorContext* context() const { return m_context; }
    // The first video frame read from the source, before editing; borrowed,
    // null before the first read.
    const ASVideoFrame* firstVideoFrame() const;

    // Cut start in ticks when the trim model has one of at least 1 tick, else 0.
    int64_t cutStart() const;
    // end - start of the cut when it has an end above 0, else the duration.
    int64_t cutLength();

    bool seekTo(int64_t time) override;
    ASAudioFrame* nextAudio() override;
    ASVideoFrame* nextVideo() override;
    ASSubtitleFrame* nextSubtitle() override;
    uint64_t getFileDuration() override;
    ASMetadata* metaData() const override;
    int subtitleCodecID() const override;
    ASCodecID audioCodecID() override;
    ASCodecID videoCodecID() override;
    bool hasSubtitleStream() const override;
    const char* sourceFilePath() override;
    ASIOSource* ioSource() override;
    AVBufferRef* contextBufferRef() override;
    void setDecodeCacheEnabled(bool enabled) override;
    ASBufferSrcParameter* bufferSrcParameterFromStream(int stream) const override;
    ASAudioDescription* audioDescription() const override;
    ASVideoDescription* videoDescription() const override;
    bool hasVideoStream() override;
    bool hasAudioStream() override;
    bool decodeEnd(ASMediaType type) override;
    float getVideoFrameRate() override;
    int64_t getVideoFrameRateNum() const override;
    int64_t getVideoFrameRateDen() const override;
    const char* inputFormatName() const override;
    int64_t getStartTime(ASMediaType type) override;
    int64_t mergeStartTime() override;
    int64_t mergeLength() override;
    // The context's failureReason().
    std::string sourceFailureReason() const override;
    const AVCodecParameters* streamParameters(ASMediaType type, AVRational* timeBase) const override;
    // The source's answer, unless an edit changes frames of that kind.
    bool canCopyStream(ASMediaType type) const override;
    // Packets stamped past the source's duration end the stream, as frames
    // do.
    AVPacket* nextPacket(ASMediaType type) override;

    // Whether an edit changes frames of that kind: the volume item's steps
    // change the sound, every other item's the pictures (a crop only when it
    // leaves out part of the picture).
    bool editsTouch(ASMediaType type) const;

private:
    bool pastDuration(int64_t pts);
    // `frame` (taken over), or null when an edit has failed meanwhile.
    template <class Frame>
    Frame* unlessFailed(Frame* frame) const;

    ASTranscodingSource* m_source;
    ASVideoEditorContext* m_context;
    ASCriticalSection m_frameLock;
    ASVideoFrame* m_firstVideoFrame = nullptr;
};
