#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ASTranscodingSource.h"

// Several sources played one after another as one input, so that one task
// joins them into one output. Every member's frames are restamped onto one
// continuous timeline: a member starts at the sum of the file durations of
// the members before it. Within a member the shorter stream is stretched to
// the longer one (its last picture repeated, or silence in 1024-sample
// frames), and the next member starts when both streams of the current one
// are done.
//
// A stream is copied only when every member can copy it, stores it alike
// (codec, its set-up data, size or sample rate and channels) and plays
// whole (no window): its packets then follow one another, each member's at
// the sum of the durations of the members before it, as frames are. Where
// a member's sound reaches past its duration into the next one's (encoder
// priming), the next one's first packets give way.
//
// Create with new, free with release(). Holds one reference on each member.
// Used by the task's worker thread only (members may run threads of their
// own).
class ASTranscodingMergeSource : public ASTranscodingSource {
public:
    ASTranscodingMergeSource();
    // Retains each member; plays them in the given order.
    explicit ASTranscodingMergeSource(const std::vector<ASTranscodingSource*>& sources);
    ~ASTranscodingMergeSource() override;
    ASTranscodingMergeSource(const ASTranscodingMergeSource&) = delete;
    ASTranscodingMergeSource& operator=(const ASTranscodingMergeSource&) = delete;

    // The members in play order, borrowed.
    const std::vector<ASTranscodingSource*>& sources() const { return m_sources; }
    // Borrowed; null without members.
    ASTranscodingSource* firstSource() const;

    // Retains `source`. Index 1 appends; any other index from 0 to the
    // member count inserts before that position; a larger (or negative) one
    // is refused with a message on standard output. Each of these list
    // operations restarts playback at the first member.
    void addSource(ASTranscodingSource* source, int index);
    // Releases the member.
    void removeSource(ASTranscodingSource* source);
    void removeSourceAtIndex(int index);
    // Removes the member and adds it again at `to` (the addSource rule).
    void moveSource(int from, int to);
    void moveSource(ASTranscodingSource* source, int to);

    // Seeks the member in which `time` falls (by the members' durations) and
    // makes it the one playing; false when `time` lies past the last member.
    bool seekTo(int64_t time) override;
    ASAudioFrame* nextAudio() override;
    ASVideoFrame* nextVideo() override;
    // Always null: a merge carries no subtitles.
    ASSubtitleFrame* nextSubtitle() override;
    // The sum of the members' mergeLength().
    uint64_t getFileDuration() override;
    int64_t mergeLength() override;
    int64_t mergeStartTime() override { return 0; }
    int64_t getStartTime(ASMediaType) override { return 0; }
    // The first member's reason; a merge whose member failed ends its streams.
    std::string sourceFailureReason() const override;

    // Those of the member playing (before playback, of the first member).
    ASMetadata* metaData() const override;
    int subtitleCodecID() const override;
    ASCodecID audioCodecID() override;
    ASCodecID videoCodecID() override;
    bool hasSubtitleStream() const override;
    ASBufferSrcParameter* bufferSrcParameterFromStream(int stream) const override;
    ASAudioDescription* audioDescription() const override;
    ASVideoDescription* videoDescription() const override;
    float getVideoFrameRate() override;
    int64_t getVideoFrameRateNum() const override;
    int64_t getVideoFrameRateDen() const override;

    // A merge always offers both kinds, whatever its members hold.
    bool hasVideoStream() override { return true; }
    bool hasAudioStream() override { return true; }
    // Audio: whether the last member's audio is exhausted (at once for an
    // empty merge). Every other kind: true, since nextVideo returns null
    // only when the whole merge has no more video.
    bool decodeEnd(ASMediaType type) override;
    const char* inputFormatName() const override { return ""; }
    const char* sourceFilePath() override { return nullptr; }
    ASIOSource* ioSource() override { return nullptr; }
    AVBufferRef* contextBufferRef() override { return nullptr; }
    void setDecodeCacheEnabled(bool) override {}
    // The first member's, when the stream can be copied; null otherwise.
    const AVCodecParameters* streamParameters(ASMediaType type, AVRational* timeBase) const override;
    bool canCopyStream(ASMediaType type) const override;
    // Packets in the first member's time base.
    AVPacket* nextPacket(ASMediaType type) override;

private:
    // Makes the member after the playing one the playing one; false (and no
    // member playing) when there is none.
    bool applyNextSourceToWorking();
    bool hasNextSource() const;
    void restart();
    ASAudioFrame* createSilenceFrame();
    ASVideoFrame* holdLastPicture();
    void setLastVideoFrame(ASVideoFrame* frame);
    static int64_t windowEnd(ASTranscodingSource* source);
    bool storedAlike(ASMediaType type) const;
    void placePackets(size_t member, int64_t offset);

    std::vector<ASTranscodingSource*> m_sources;
    ASTranscodingSource* m_workingSource = nullptr;
    int64_t m_offset = 0;
    bool m_audioDecodeEnded = false;
    bool m_videoDecodeEnded = false;
    bool m_memberAudioEnded = false;
    bool m_memberVideoEnded = false;
    // Whether anyone takes the pictures: when nobody does (an audio-only
    // output), a member's picture never "ends" and must not hold back the
    // next member behind endless silence.
    bool m_videoPulled = false;
    ASVideoFrame* m_lastVideoFrame = nullptr;
    int64_t m_audioPosition = 0;
    int64_t m_videoPosition = 0;
    // Where each copied stream's packets come from (by ASMediaType): the
    // member and its start on the merged timeline.
    size_t m_packetMember[2] = { 0, 0 };
    int64_t m_packetOffset[2] = { 0, 0 };
    // The last decoding time handed out, on the merged timeline.
    int64_t m_lastPacketTime[2] = { INT64_MIN, INT64_MIN };
    // Whether the sound goes as packets: a held picture then does not wait
    // for the member's sound frames to end.
    bool m_audioPacketsTaken = false;
};
