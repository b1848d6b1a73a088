#include <gtest/gtest.h>

#include "ASFileIOSource.h"
#include "ASStreamDecoder.h"
#include "QuenraTestMedia.h"
#include "QuenraTestRef.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

// Two seeks whose markers the decoder meets in one call: the owner hears of
// each, since what it did for the first (re-enabling its decode-ahead
// thread) the second seek has undone. One flush serves them both.
TEST(ASStreamDecoderTest, EverySeekMarkerReachesTheOwner)
{
    const std::string path = QuenraTestMedia::path(QuenraTestMedia::Ac3Surround);
    quenratest::Ref<ASFileIOSource> source(new ASFileIOSource(path.c_str()));
    ASSERT_GE(source->openIOSource(true), 0);
    AVCodecContext* context = source->getAudioCodecContext();
    ASSERT_NE(context, nullptr);
    ASSERT_EQ(avcodec_open2(context, source->getAudioCodecDecoder(), nullptr), 0);

    source->attachSeekPacket();
    source->attachSeekPacket();
    int seeks = 0;
    ASStreamDecoder decoder(nullptr);
    AVFrame* frame = decoder.nextFrame(
        context, [&] { return source->getCurrentAudioPacket(); }, [&] { ++seeks; });
    EXPECT_NE(frame, nullptr);
    EXPECT_EQ(seeks, 2);
    av_frame_free(&frame);
    avcodec_free_context(&context);
}
