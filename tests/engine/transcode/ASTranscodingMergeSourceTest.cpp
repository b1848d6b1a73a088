// Merging members onto one timeline, on the source itself and through a
// whole conversion.

#include <gtest/gtest.h>

#include <cmath>

#include "ASTranscodingMergeSource.h"
#include "TranscodeTestKit.h"

using namespace transcodetest;

namespace {

// Frames in the order pullAll took them: videoTimes lines up index by index with videoLumas, and
// audioTimes with audioSilent. Times use the unit of kSecond, which the tests compare with 1000000
// per second.
struct Pulled {
    std::vector<int64_t> videoTimes;
    std::vector<int> videoLumas;
    std::vector<int64_t> audioTimes;
    std::vector<bool> audioSilent;
};

// A frame counts as silent only when every byte of plane 0 is zero, over the size
// av_samples_get_buffer_size gives for its channels, samples and format with no padding (align 1).
bool isSilent(const ASAudioFrame* frame)
{
    const AVFrame* samples = frame->frame();
    const int bytes = av_samples_get_buffer_size(nullptr, samples->ch_layout.nb_channels, samples->nb_samples,
                                                 static_cast<AVSampleFormat>(samples->format), 1);
    for (int i = 0; i < bytes; ++i) {
        if (samples->data[0][i] != 0)
            return false;
    }
    return true;
}

// Pulls the whole merge the way the task does: audio while it lags behind the
// video, video otherwise.
Pulled pullAll(ASTranscodingMergeSource* merge)
{
    Pulled pulled;
    bool videoDone = false;
    bool audioDone = false;
    int64_t videoTime = 0;
    int64_t audioTime = 0;
    // The guard bounds the loop, so a merge that never reports its end fails the test instead of
    // hanging it.
    for (int guard = 0; guard < 100000 && !(videoDone && audioDone); ++guard) {
        // Once video is over only audio is pulled. Otherwise audio goes first while its end lies
        // before the next picture slot: audio ending at 85333 with the next slot at 100000 takes
        // an audio turn.
        const bool audioTurn = videoDone || (!audioDone && audioTime < videoTime);
        if (audioTurn) {
            ASAudioFrame* frame = merge->nextAudio();
            if (!frame) {
                // A null frame does not end a stream by itself: decodeEnd decides, and when it
                // says no the loop simply asks again.
                audioDone = merge->decodeEnd(ASMediaTypeAudio);
                continue;
            }
            audioTime = frame->getFramePts();
            pulled.audioTimes.push_back(audioTime);
            pulled.audioSilent.push_back(isSilent(frame));
            // audioTime becomes the end of this frame, so 1024 samples at 48 kHz move it on by
            // about 21333.
            audioTime += frame->frameDuration();
            frame->release();
        } else {
            ASVideoFrame* frame = merge->nextVideo();
            if (!frame) {
                videoDone = merge->decodeEnd(ASMediaTypeVideo);
                continue;
            }
            pulled.videoTimes.push_back(frame->getFramePts());
            // Like the task: the time of the next picture slot.
            videoTime = frame->getFramePts() + frame->frameDuration();
            // With lumaStep 0 a member's pictures never change, so the top-left luma byte tells
            // which member a picture came from.
            pulled.videoLumas.push_back(frame->frame()->data[0][0]);
            frame->release();
        }
    }
    return pulled;
}

// At 10 frames per second pictures lie 100000 apart, so one second of a member gives ten of them.
SyntheticPlan member(int64_t videoLength, int64_t audioLength, int lumaBase)
{
    SyntheticPlan plan;
    plan.frameRateNum = 10;
    plan.videoLength = videoLength;
    plan.audioLength = audioLength;
    plan.lumaBase = lumaBase;
    plan.lumaStep = 0;
    return plan;
}

// Two members merged in that order; the members live as long as the merge.
struct MergedPair {
    // first and second are declared before merge, so they are built before the merge's initializer
    // reads them, and the merge is destroyed before them.
    MergedPair(const SyntheticPlan& firstPlan, const SyntheticPlan& secondPlan)
        : first(new SyntheticSource(firstPlan))
        , second(new SyntheticSource(secondPlan))
        , merge(new ASTranscodingMergeSource({ first.get(), second.get() }))
    {
    }

    Ref<SyntheticSource> first;
    Ref<SyntheticSource> second;
    Ref<ASTranscodingMergeSource> merge;
};

} // namespace

TEST(ASTranscodingMergeSource, EmptyMergeEndsAtOnce)
{
    // With no member, nothing can be pulled, the duration is 0, and no member holds time 0, so
    // even seekTo(0) fails.
    Ref<ASTranscodingMergeSource> merge(new ASTranscodingMergeSource());
    EXPECT_EQ(merge->firstSource(), nullptr);
    EXPECT_EQ(merge->nextVideo(), nullptr);
    EXPECT_EQ(merge->nextAudio(), nullptr);
    EXPECT_TRUE(merge->decodeEnd(ASMediaTypeAudio));
    EXPECT_TRUE(merge->decodeEnd(ASMediaTypeVideo));
    EXPECT_EQ(merge->getFileDuration(), 0u);
    EXPECT_FALSE(merge->seekTo(0));
}

TEST(ASTranscodingMergeSource, MembersFollowEachOtherOnOneTimeline)
{
    const MergedPair pair(member(2 * kSecond, 2 * kSecond, 40), member(2 * kSecond, 2 * kSecond, 200));
    ASTranscodingMergeSource* merge = pair.merge.get();
    EXPECT_EQ(merge->getFileDuration(), uint64_t(4 * kSecond));
    EXPECT_TRUE(merge->hasVideoStream());
    EXPECT_TRUE(merge->hasAudioStream());
    ASSERT_TRUE(merge->seekTo(0));

    const Pulled pulled = pullAll(merge);
    // 2 s at 10 fps per member: pictures 0 to 19 come from the first member and picture 20 is the
    // second member's first, at 2 s.
    ASSERT_EQ(pulled.videoTimes.size(), 40u);
    EXPECT_EQ(pulled.videoTimes[19], 1900000);
    EXPECT_EQ(pulled.videoLumas[19], 40);
    EXPECT_EQ(pulled.videoTimes[20], 2000000) << "the second member starts at the first one's duration";
    EXPECT_EQ(pulled.videoLumas[20], 200);
    EXPECT_TRUE(std::is_sorted(pulled.audioTimes.begin(), pulled.audioTimes.end()));
    const auto secondAudio = std::find_if(pulled.audioTimes.begin(), pulled.audioTimes.end(),
                                          [](int64_t t) { return t >= 2 * kSecond; });
    ASSERT_NE(secondAudio, pulled.audioTimes.end());
    // The second member's first audio frame must sit at the join itself, within one time unit.
    EXPECT_NEAR(static_cast<double>(*secondAudio), 2.0 * kSecond, 1.0);
    // The first member's audio stops a few milliseconds short of its video:
    // at most one silent frame bridges that, right at the join.
    for (size_t i = 0; i < pulled.audioSilent.size(); ++i) {
        if (pulled.audioSilent[i]) {
            EXPECT_GT(pulled.audioTimes[i], 2 * kSecond - 30000);
            EXPECT_LT(pulled.audioTimes[i], 2 * kSecond);
        }
    }
    EXPECT_LE(std::count(pulled.audioSilent.begin(), pulled.audioSilent.end(), true), 1);
}

TEST(ASTranscodingMergeSource, ShortAudioIsFollowedBySilence)
{
    // The first member has 2 s of picture but only 1 s of sound, so about a second of silence must
    // fill 1 s to 2 s. The window opens 30000 early because the member's sound may stop just short
    // of its last full second.
    const MergedPair pair(member(2 * kSecond, kSecond, 40), member(kSecond, kSecond, 200));
    ASTranscodingMergeSource* merge = pair.merge.get();
    const Pulled pulled = pullAll(merge);

    double silentSeconds = 0;
    for (size_t i = 0; i < pulled.audioTimes.size(); ++i) {
        const int64_t t = pulled.audioTimes[i];
        if (t < kSecond - 30000 || t >= 2 * kSecond) {
            EXPECT_FALSE(pulled.audioSilent[i]) << "at " << t;
        }
        if (pulled.audioSilent[i]) {
            EXPECT_GE(t, kSecond - 30000);
            EXPECT_LT(t, 2 * kSecond);
            // Each silent frame counts as 1024 samples at 48 kHz, about 21.3 ms, so roughly 47
            // frames make the expected second.
            silentSeconds += 1024.0 / 48000.0;
        }
    }
    EXPECT_NEAR(silentSeconds, 1.0, 0.1);
    // 20 pictures from the first member and 10 from the second; index 20 is the join at 2 s.
    ASSERT_EQ(pulled.videoTimes.size(), 30u);
    EXPECT_EQ(pulled.videoTimes[20], 2000000);
}

TEST(ASTranscodingMergeSource, ShortVideoRepeatsItsLastPicture)
{
    // The first member's picture ends at 1 s while its sound runs to 2 s, so the merge must keep
    // showing luma 40 until the second member starts.
    const MergedPair pair(member(kSecond, 2 * kSecond, 40), member(kSecond, kSecond, 200));
    ASTranscodingMergeSource* merge = pair.merge.get();
    const Pulled pulled = pullAll(merge);

    // Ten pictures of its own, the last one repeated a frame apart to 2 s.
    std::vector<int64_t> firstMember;
    for (size_t i = 0; i < pulled.videoTimes.size(); ++i) {
        if (pulled.videoLumas[i] == 40)
            firstMember.push_back(pulled.videoTimes[i]);
    }
    // At least 19 pictures: ten of the member's own plus repeats up to 1.9 s.
    ASSERT_GE(firstMember.size(), 19u);
    for (size_t i = 1; i < firstMember.size(); ++i)
        EXPECT_EQ(firstMember[i] - firstMember[i - 1], 100000);
    EXPECT_GE(firstMember.back(), 1900000);
    const auto secondStart = std::find(pulled.videoLumas.begin(), pulled.videoLumas.end(), 200);
    ASSERT_NE(secondStart, pulled.videoLumas.end());
    EXPECT_EQ(pulled.videoTimes[secondStart - pulled.videoLumas.begin()], 2000000);
}

TEST(ASTranscodingMergeSource, MemberListEditsRestartAtTheFirstMember)
{
    Ref<SyntheticSource> a(new SyntheticSource(member(kSecond, kSecond, 40)));
    Ref<SyntheticSource> b(new SyntheticSource(member(kSecond, kSecond, 80)));
    Ref<SyntheticSource> c(new SyntheticSource(member(kSecond, kSecond, 120)));
    Ref<ASTranscodingMergeSource> merge(new ASTranscodingMergeSource());
    // An index equal to the list's size appends and 0 inserts in front, so the order becomes c, a,
    // b.
    merge->addSource(a.get(), 0);
    merge->addSource(b.get(), 1); // 1 appends
    merge->addSource(c.get(), 0); // inserted in front
    ASSERT_EQ(merge->sources().size(), 3u);
    EXPECT_EQ(merge->sources()[0], c.get());
    EXPECT_EQ(merge->sources()[2], b.get());

    testing::internal::CaptureStdout();
    // Index 7 lies beyond a list of three: a message goes to stdout and the list stays as it was.
    merge->addSource(a.get(), 7);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Error, function ASTranscodingMergeSource::addSource index beyond bounds\n");
    EXPECT_EQ(merge->sources().size(), 3u);

    // Moving to the end of the list without the member: position 2 of 2.
    merge->moveSource(c.get(), 2);
    EXPECT_EQ(merge->firstSource(), a.get());
    EXPECT_EQ(merge->sources()[2], c.get());
    // A move to nowhere keeps the member where it was.
    testing::internal::CaptureStdout();
    // The report for a move out of range uses the same addSource text, and c stays last.
    merge->moveSource(c.get(), 9);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Error, function ASTranscodingMergeSource::addSource index beyond bounds\n");
    ASSERT_EQ(merge->sources().size(), 3u);
    EXPECT_EQ(merge->sources()[2], c.get());
    merge->removeSource(b.get());
    testing::internal::CaptureStdout();
    // Removing b a second time finds nothing and only reports it.
    merge->removeSource(b.get());
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Error, function ASTranscodingMergeSource::removeSource cannot find source\n");
    ASSERT_EQ(merge->sources().size(), 2u);
    // After the removal only the test's own Ref still holds b.
    EXPECT_EQ(b->retainCount(), 1) << "a removed member is released";

    // After the edits, pulling starts with member a, whose luma is 40.
    ASVideoFrame* frame = merge->nextVideo();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->frame()->data[0][0], 40);
    frame->release();
}

TEST(ASTranscodingMergeSource, SeekingLandsInTheMemberHoldingTheTime)
{
    const MergedPair pair(member(2 * kSecond, 2 * kSecond, 40), member(2 * kSecond, 2 * kSecond, 200));
    ASTranscodingMergeSource* merge = pair.merge.get();
    // 3 s lies 1 s into the second member, yet the frame's time is given on the merged timeline. 5
    // s is past the 4 s total, so that seek fails.
    ASSERT_TRUE(merge->seekTo(3 * kSecond));
    ASVideoFrame* frame = merge->nextVideo();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->frame()->data[0][0], 200);
    EXPECT_EQ(frame->getFramePts(), 3 * kSecond);
    frame->release();
    EXPECT_FALSE(merge->seekTo(5 * kSecond));
}

// Through a whole conversion: two 10 s members give 20 s, the second
// starting at 10 s.
TEST(ASTranscodingMergeSource, TwoTenSecondMembersConvertToTwentySeconds)
{
    // Both members run at 10 fps and the preset asks for 1/10 s frames, so 20 s gives exactly 200
    // pictures: index 99 is the first member's last and index 100 the second member's first.
    const MergedPair pair(member(10 * kSecond, 10 * kSecond, 40), member(10 * kSecond, 10 * kSecond, 200));
    ASTranscodingMergeSource* merge = pair.merge.get();
    PresetPlan presetPlan;
    presetPlan.frameNum = 1;
    presetPlan.frameDen = 10;
    presetPlan.videoBitRate = 1000000;
    auto preset = makePreset(presetPlan);
    const std::string out = QuenraTestMedia::scratchPath("merged.mkv");

    // The conversion covers the range from 0 to the merge's full duration.
    const RunResult run = runConversion(merge, preset.get(), out, 0, static_cast<int64_t>(merge->getFileDuration()));
    ASSERT_EQ(run.started, 0);
    EXPECT_EQ(run.result, ASTranscodingCompleteSuccess);

    const QJsonObject probed = probe(out);
    EXPECT_NEAR(number(probed.value("format").toObject(), "duration"), 20.0, 0.1);
    EXPECT_EQ(number(streamOfType(probed, "video"), "nb_read_frames"), 200);
    const std::vector<double> lumas = pictureLumas(out);
    ASSERT_EQ(lumas.size(), 200u);
    EXPECT_NEAR(lumas[99], 40, 2);
    EXPECT_NEAR(lumas[100], 200, 2) << "the second member starts at 10 s";
    // The sound covers the whole picture of both members, so the output must contain no silent
    // stretch.
    EXPECT_TRUE(silences(out).empty());
}
