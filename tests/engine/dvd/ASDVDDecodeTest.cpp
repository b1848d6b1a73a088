/*
 * Decodes titles from generated test discs and checks what comes out: picture and sound
 * timestamps, seek accuracy, sameness of a disc folder and its image, sub-picture burn-in, the
 * decode-ahead cache under seeks, and LPCM and DTS tone tracks. decodePictures reduces each
 * picture to its pts and a hash of its luma plane, so two sources can be compared picture by
 * picture without keeping frames. Most tests use the context that SetUp loads. Tests that need
 * their own read position, subtitle track or cache setting open a second source on the same title
 * through reopen. Each test seeks before it reads, so it starts from a known position.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "DvdTestSupport.h"
#include "QuenraTestDvd.h"
#include "QuenraTestRef.h"

#include "ASAudioFrame.h"
#include "ASDVDContextPrivate.h"
#include "ASDVDTitle.h"
#include "ASDemuxerSource.h"
#include "ASTimebase.h"
#include "ASVideoFrame.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/samplefmt.h>
}

namespace {

using quenratest::Ref;

// What a decoded picture is reduced to for comparison: its pts in ASTimebase units and a hash of
// its luma pixels.
struct Picture {
    int64_t pts;
    uint64_t hash;
};

// Folds every visible luma byte into a 64-bit hash, row by row, with an xor and then a multiply,
// so both each byte's value and its place count. It reads width bytes per row and steps by
// linesize, so row padding never enters the hash and equal pictures with different strides hash
// alike. Chroma is not read, so a change in colour alone goes unseen.
uint64_t lumaHash(const AVFrame* frame)
{
    uint64_t hash = 1469598103934665603ull;
    for (int y = 0; y < frame->height; ++y) {
        const uint8_t* row = frame->data[0] + y * frame->linesize[0];
        for (int x = 0; x < frame->width; ++x)
            hash = (hash ^ row[x]) * 1099511628211ull;
    }
    return hash;
}

// Pulls pictures until the source gives none or limit have been gathered; with the default limit
// it reads to the end of the title. Each frame is held for one iteration only, just long enough to
// take its pts and hash.
std::vector<Picture> decodePictures(ASDemuxerSource* source, size_t limit = SIZE_MAX)
{
    std::vector<Picture> pictures;
    while (pictures.size() < limit) {
        Ref<ASVideoFrame> frame(source->nextVideo());
        if (!frame)
            break;
        pictures.push_back({frame->getFramePts(), lumaHash(frame->frame())});
    }
    return pictures;
}

// A second, independent source over the same title of the same disc.
Ref<ASDemuxerSource> reopen(ASDVDTitle* title)
{
    // The copy is built from the same title set and TTU index, so it describes the same title but
    // reads on its own. EXPECT is used rather than ASSERT because gtest's ASSERT cannot return
    // from a function that returns a value.
    auto* copy = new ASDVDTitle(title->GetDVDTitleSet(), title->GetTTUIndex());
    EXPECT_TRUE(copy->IsValidate());
    EXPECT_TRUE(copy->FindStreamInfo());
    Ref<ASDemuxerSource> source(new ASDemuxerSource(copy));
    // openIOSource returns 0 when the source opened.
    EXPECT_EQ(source->openIOSource(true), 0);
    return source;
}

// Loads the two-title-set disc before each test. SetUp asserts the four kept titles, so a loader
// change fails here rather than as odd decode results.
class DVDDecodeTest : public testing::Test {
protected:
    void SetUp() override
    {
        context.reset(loadContext(QuenraTestDvd::path(QuenraTestDvd::TwoTitleSets)));
        ASSERT_TRUE(context);
        ASSERT_EQ(context->GetTitleDemuxingSourceCount(), 4);
    }
    Ref<ASDVDContext> context;
};

}  // namespace

// Title 1 plays three cells, each starting its clock again: the pictures
// still come on one rising time line, as many as its length holds.
TEST_F(DVDDecodeTest, MultiCellTitleDecodesOnOneTimeLine)
{
    ASDemuxerSource* source = context->GetTitleDemuxingSource(0);
    ASSERT_TRUE(source->seekTo(0));
    const std::vector<Picture> pictures = decodePictures(source);
    ASSERT_FALSE(pictures.empty());
    // The first picture must land within a tenth of a second of zero, so the first cell's own
    // clock start does not show through.
    EXPECT_LT(pictures.front().pts, ASTimebase / 10);
    // Strictly rising pts across the whole title show that every restarted cell clock was laid
    // onto one time line; a failure names the picture's index.
    for (size_t i = 1; i < pictures.size(); ++i)
        ASSERT_GT(pictures[i].pts, pictures[i - 1].pts) << "picture " << i;
    const double seconds = source->getFileDuration() / double(ASTimebase);
    EXPECT_NEAR(seconds, 35.0, 0.5);
    // At 25 pictures a second, a 35 s title holds about 875 pictures; one picture of slack covers
    // rounding at either end.
    EXPECT_NEAR(static_cast<double>(pictures.size()), seconds * 25.0, 1.0);
    // The last picture starts one frame, 0.04 s at 25 fps, before the title ends.
    EXPECT_NEAR(pictures.back().pts / double(ASTimebase), seconds - 0.04, 0.1);
    EXPECT_TRUE(source->decodeEnd(ASMediaTypeVideo));

    // The first sound may begin a few milliseconds before the first picture.
    ASSERT_TRUE(source->seekTo(0));
    // Starting last at minus a twentieth of a second lets the first sound frame begin up to 50 ms
    // before zero and still pass the rising check.
    int64_t last = -ASTimebase / 20;
    int64_t end = 0;
    for (;;) {
        Ref<ASAudioFrame> frame(source->nextAudio());
        if (!frame)
            break;
        EXPECT_GE(frame->getFramePts(), last);
        last = frame->getFramePts();
        // After the loop, end holds the last frame's pts plus its duration, which is where the
        // sound stops.
        end = last + frame->frameDuration();
    }
    // The sound must run to within 0.2 s of the title's length, so audio from every cell has come
    // through.
    EXPECT_NEAR(end / double(ASTimebase), seconds, 0.2);
}

TEST_F(DVDDecodeTest, SeekLandsOnTheTimeAskedFor)
{
    ASDemuxerSource* source = context->GetTitleDemuxingSource(0);
    // The targets run late first and then earlier, so every seek has to move back from the
    // position the previous reads left.
    for (const double target : {30.0, 13.0, 5.0}) {
        ASSERT_TRUE(source->seekTo(static_cast<int64_t>(target * ASTimebase)));
        Ref<ASVideoFrame> frame(source->nextVideo());
        ASSERT_TRUE(frame);
        // The picture and the sound must each start within a second of the target, so neither
        // stream stays at its old position.
        EXPECT_NEAR(frame->getFramePts() / double(ASTimebase), target, 1.0) << target;
        Ref<ASAudioFrame> audio(source->nextAudio());
        ASSERT_TRUE(audio);
        EXPECT_NEAR(audio->getFramePts() / double(ASTimebase), target, 1.0) << target;
    }
}

TEST_F(DVDDecodeTest, FolderAndImageGiveTheSameTitlesAndPictures)
{
    Ref<ASDVDContext> image(loadContext(QuenraTestDvd::path(QuenraTestDvd::TwoTitleSetsIso)));
    ASSERT_TRUE(image);
    // The image's volume name comes from the disc. A disc without one is named after its path
    // instead.
    EXPECT_EQ(image->GetPrivate()->GetVolumeName(), "QUENRA_TEST");
    ASSERT_EQ(image->GetTitleDemuxingSourceCount(), context->GetTitleDemuxingSourceCount());
    for (int i = 0; i < context->GetTitleDemuxingSourceCount(); ++i) {
        ASDVDTitle* a = context->GetTitleAtIndex(i);
        ASDVDTitle* b = image->GetTitleAtIndex(i);
        EXPECT_STREQ(a->sourceName(), b->sourceName());
        EXPECT_EQ(a->getFileDuration(), b->getFileDuration());
        EXPECT_EQ(a->GetTitleSize(), b->GetTitleSize());
        EXPECT_EQ(a->getNumberOfStream(), b->getNumberOfStream());
    }
    // Index 0 is in title set 1 and index 2 in set 2, so both sets' VOBs are compared; 400
    // pictures keep the test short.
    for (int i : {0, 2}) {
        ASDemuxerSource* folderSource = context->GetTitleDemuxingSource(i);
        ASDemuxerSource* imageSource = image->GetTitleDemuxingSource(i);
        ASSERT_TRUE(folderSource->seekTo(0));
        ASSERT_TRUE(imageSource->seekTo(0));
        const std::vector<Picture> a = decodePictures(folderSource, 400);
        const std::vector<Picture> b = decodePictures(imageSource, 400);
        ASSERT_EQ(a.size(), b.size()) << i;
        for (size_t n = 0; n < a.size(); ++n) {
            // Equal pts and luma hash for every picture show that the folder and the image give
            // the decoder the same pictures.
            ASSERT_EQ(a[n].pts, b[n].pts) << i << " picture " << n;
            ASSERT_EQ(a[n].hash, b[n].hash) << i << " picture " << n;
        }
    }
}

// The "en" sub-picture track shows a block at 96,224 (160x32) from 2 s to
// 4 s: burning it in changes those pixels while it is shown and nothing else.
TEST_F(DVDDecodeTest, BurntSubPictureChangesOnlyItsBlockWhileShown)
{
    ASDVDTitle* title = context->GetTitleAtIndex(0);
    // Two fresh sources read the same title in step, one plain and one with the sub-picture burnt
    // in, so any difference between them comes from the overlay.
    Ref<ASDemuxerSource> plain = reopen(title);
    Ref<ASDemuxerSource> burnt = reopen(title);
    // In the title's all-stream numbering, sub-picture track 0 is stream 4, after one video stream
    // and three audio streams.
    burnt->setCurrentSubtitleStream(title->convertSubStreamIndexToAll(0));
    ASSERT_EQ(burnt->getCurrentSubtitleStream(), 4);

    int changed = 0;
    double firstChanged = 0, lastChanged = 0;
    // 200 pictures at 25 fps cover the first 8 s, well past the showing from 2 s to 4 s.
    for (int n = 0; n < 200; ++n) {
        Ref<ASVideoFrame> a(plain->nextVideo());
        Ref<ASVideoFrame> b(burnt->nextVideo());
        ASSERT_TRUE(a && b);
        ASSERT_EQ(a->getFramePts(), b->getFramePts());
        const AVFrame* pa = a->frame();
        const AVFrame* pb = b->frame();
        bool inside = false;
        for (int y = 0; y < pa->height; ++y) {
            for (int x = 0; x < pa->width; ++x) {
                // Only luma is compared. Each frame is indexed with its own linesize because the
                // two frames need not share a stride.
                const bool differs = pa->data[0][y * pa->linesize[0] + x] != pb->data[0][y * pb->linesize[0] + x];
                if (!differs)
                    continue;
                // The 160x32 block from 96,224 spans x 96 to 255 and y 224 to 255; any differing
                // pixel outside it fails at once and reports where and when.
                ASSERT_TRUE(x >= 96 && x < 256 && y >= 224 && y < 256)
                    << "pixel " << x << "," << y << " at " << a->getFramePts();
                inside = true;
            }
        }
        // A picture counts once, however many of its pixels changed.
        if (inside) {
            const double at = a->getFramePts() / double(ASTimebase);
            if (!changed)
                firstChanged = at;
            lastChanged = at;
            ++changed;
        }
    }
    EXPECT_NEAR(firstChanged, 2.0, 0.1);
    // The last picture shown starts one frame, 0.04 s, before 4 s; 2 s at 25 fps gives about 50
    // changed pictures.
    EXPECT_NEAR(lastChanged, 3.96, 0.1);
    EXPECT_NEAR(changed, 50, 2);
}

// The decode-ahead thread reads the title while this thread seeks it and
// reads its sound, as the preview and the conversion worker do.
TEST_F(DVDDecodeTest, SeeksWhileTheDecodeCacheReads)
{
    Ref<ASDemuxerSource> source = reopen(context->GetTitleAtIndex(0));
    source->setDecodeCacheEnabled(true);
    // The targets jump forward and back and end at zero. The checks below fail if pictures or
    // sound the cache thread read before a seek are handed out after it.
    for (const double target : {20.0, 3.0, 31.0, 12.5, 0.0}) {
        ASSERT_TRUE(source->seekTo(static_cast<int64_t>(target * ASTimebase)));
        for (int n = 0; n < 5; ++n) {
            Ref<ASAudioFrame> audio(source->nextAudio());
            ASSERT_TRUE(audio);
            // Five sound frames are read after each seek, and every one must stay within 1.5 s of
            // the target.
            EXPECT_NEAR(audio->getFramePts() / double(ASTimebase), target, 1.5) << target;
        }
        Ref<ASVideoFrame> frame(source->nextVideo());
        ASSERT_TRUE(frame);
        EXPECT_NEAR(frame->getFramePts() / double(ASTimebase), target, 1.0) << target;
    }
    // The cache is switched off again before the source goes out of scope.
    source->setDecodeCacheEnabled(false);
}

namespace {

// Sample `i` of every channel of `frame` added up, as a fraction of full scale.
double mixedSample(const AVFrame* frame, int i)
{
    const AVSampleFormat format = static_cast<AVSampleFormat>(frame->format);
    // Planar formats keep each channel in its own plane at index i. Packed formats interleave the
    // channels, so channel c of sample i is element i*channels+c of plane 0; for packed stereo,
    // sample 3 of channel 1 is element 7.
    const bool planar = av_sample_fmt_is_planar(format);
    const int channels = frame->ch_layout.nb_channels;
    double sum = 0;
    for (int c = 0; c < channels; ++c) {
        const uint8_t* plane = frame->extended_data[planar ? c : 0];
        const int at = planar ? i : i * channels + c;
        // av_get_packed_sample_fmt maps a planar format to its packed counterpart, so one case
        // covers both layouts of a sample type.
        switch (av_get_packed_sample_fmt(format)) {
        // Integer samples are divided by their full-scale magnitude so they fall between -1 and 1,
        // as float and double samples already do.
        case AV_SAMPLE_FMT_S16: sum += reinterpret_cast<const int16_t*>(plane)[at] / 32768.0; break;
        case AV_SAMPLE_FMT_S32: sum += reinterpret_cast<const int32_t*>(plane)[at] / 2147483648.0; break;
        case AV_SAMPLE_FMT_FLT: sum += reinterpret_cast<const float*>(plane)[at]; break;
        case AV_SAMPLE_FMT_DBL: sum += reinterpret_cast<const double*>(plane)[at]; break;
        // An unhandled format fails the test, and this sample reads as silence.
        default: ADD_FAILURE() << "sample format " << av_get_sample_fmt_name(format); return 0;
        }
    }
    return sum;
}

// What decodeSound measures over one audio track.
struct Sound {
    int channels = 0;
    // From the first frame's start to the last one's end.
    double seconds = 0;
    // The samples delivered, at their rate.
    double sampledSeconds = 0;
    // From the sign changes of all channels mixed.
    double hertz = 0;
    // The lowest peak over any tenth of a second: a gap shows here.
    double quietestTenth = 1;
};

// Reads every sound frame from the current position to the end and mixes the channels of each
// sample. samples keeps counting across frames, so sign changes and the tenth-of-a-second windows
// run on as if the sound were one stream.
Sound decodeSound(ASDemuxerSource* source)
{
    Sound sound;
    // first stays -1 until a frame arrives, so a first pts of zero is still recorded.
    int64_t first = -1, end = 0, samples = 0, signChanges = 0, window = 0;
    int rate = 0;
    double previous = 0, peak = 0;
    for (;;) {
        Ref<ASAudioFrame> audio(source->nextAudio());
        if (!audio)
            break;
        const AVFrame* frame = audio->frame();
        sound.channels = frame->ch_layout.nb_channels;
        rate = frame->sample_rate;
        if (first < 0)
            first = audio->getFramePts();
        end = audio->getFramePts() + audio->frameDuration();
        for (int i = 0; i < frame->nb_samples; ++i, ++samples) {
            const double value = mixedSample(frame, i);
            // The samples > 0 guard skips comparing the very first sample with the starting value
            // of previous.
            signChanges += samples > 0 && (value < 0) != (previous < 0);
            previous = value;
            peak = std::max(peak, std::abs(value));
            // A window is rate/10 samples, 4800 at 48 kHz. Its peak is folded into quietestTenth
            // and then reset, and a part window at the end is never counted.
            if (++window == rate / 10) {
                sound.quietestTenth = std::min(sound.quietestTenth, peak);
                window = 0;
                peak = 0;
            }
        }
    }
    // If no frame came, every measure stays zero and quietestTenth stays 1.
    if (rate > 0 && samples > 0) {
        sound.seconds = (end - first) / double(ASTimebase);
        sound.sampledSeconds = samples / double(rate);
        // A tone crosses zero twice per cycle: 440 Hz over 12 s gives about 10560 changes, and
        // 10560 / 2 / 12 = 440.
        sound.hertz = signChanges / 2.0 / sound.sampledSeconds;
    }
    return sound;
}

}  // namespace

// Music and concert discs often carry LPCM or DTS sound: each track is
// listed as what it is and plays its own tone, unbroken, for the whole title.
TEST(DVDAudioFormatsTest, LpcmAndDtsTracksPlayTheirOwnToneThroughTheTitle)
{
    Ref<ASDVDContext> context(loadContext(QuenraTestDvd::path(QuenraTestDvd::LpcmAndDts)));
    ASSERT_TRUE(context);
    ASSERT_EQ(context->GetTitleDemuxingSourceCount(), 1);
    ASDVDTitle* title = context->GetTitleAtIndex(0);
    ASDemuxerSource* source = context->GetTitleDemuxingSource(0);
    ASSERT_EQ(title->getNumberOfAudioStream(), 2u);

    // The codec name, channel count and tone expected for each audio track, in the title's track
    // order.
    const struct {
        const char* codec;
        int channels;
        double hertz;
    } tracks[] = {{"pcm_dvd", 2, 220.0}, {"dts", 6, 440.0}};
    for (unsigned track = 0; track < 2; ++track) {
        SCOPED_TRACE(tracks[track].codec);
        EXPECT_EQ(title->GetAudioStreamCodecName(static_cast<int>(track)), tracks[track].codec);
        EXPECT_EQ(title->GetAudioStreamChannelAtIndex(static_cast<int>(track)), tracks[track].channels);
        // Each track is selected by its all-stream number and the source is rewound, so every
        // track is decoded from the start.
        source->setCurrentAudioStream(title->convertAudioStreamIndexToAll(track));
        ASSERT_TRUE(source->seekTo(0));
        const Sound sound = decodeSound(source);
        EXPECT_EQ(sound.channels, tracks[track].channels);
        EXPECT_NEAR(sound.seconds, 12.0, 0.2);
        // The count of samples must agree with the timestamps, so no sound was dropped or doubled
        // between them.
        EXPECT_NEAR(sound.sampledSeconds, sound.seconds, 0.05);
        // The tone may be off by 3 %, which allows for counting sign changes at the ends.
        EXPECT_NEAR(sound.hertz, tracks[track].hertz, tracks[track].hertz * 0.03);
        // No tenth of a second may peak below 0.05 of full scale, so a gap anywhere in the 12 s
        // fails.
        EXPECT_GT(sound.quietestTenth, 0.05);
    }
}
