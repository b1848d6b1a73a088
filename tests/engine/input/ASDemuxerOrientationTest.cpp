// A phone clip stored landscape with a display matrix comes out of the
// demuxer source upright: its description and every picture.

#include <gtest/gtest.h>

#include <QProcess>
#include <QString>
#include <QStringList>

#include <string>

#include "ASDemuxerSource.h"
#include "ASFileIOSource.h"
#include "ASVideoDescription.h"
#include "ASVideoFrame.h"
#include "QuenraTestMedia.h"
#include "QuenraTestRef.h"

extern "C" {
#include <libavutil/frame.h>
}

using quenratest::Ref;

namespace {

// Runs the ffmpeg command line quietly, overwriting outputs and never reading stdin; the result is
// true only if it exits with 0 within 120 s.
bool ffmpeg(const QStringList& arguments)
{
    QProcess process;
    process.start("ffmpeg", QStringList{ "-v", "error", "-nostdin", "-y" } + arguments);
    return process.waitForFinished(120000) && process.exitCode() == 0;
}

// 320x240, white in the top-left 40x40, shown turned a quarter clockwise
// (ffmpeg 5 writes the legacy "rotate" tag as the opposite turn).
std::string phoneClip()
{
    const std::string plain = QuenraTestMedia::scratchPath("plain.mp4");
    const std::string rotated = QuenraTestMedia::scratchPath("phone.mp4");
    // The second call copies the stream as it is and only adds a rotate tag, so the pixels stay
    // landscape and only the metadata asks for a turn.
    const bool made = ffmpeg({ "-f", "lavfi", "-i",
                               "color=black:s=320x240:r=25:d=0.4,drawbox=x=0:y=0:w=40:h=40:color=white:t=fill",
                               "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p",
                               QString::fromStdString(plain) })
        && ffmpeg({ "-i", QString::fromStdString(plain), "-c", "copy", "-metadata:s:v:0", "rotate=270",
                    QString::fromStdString(rotated) });
    // An empty path tells the test that the clip could not be made.
    return made ? rotated : std::string();
}

// Reads one luma byte; rows are linesize bytes apart, which can be more than the width.
int lumaAt(const AVFrame* frame, int x, int y) { return frame->data[0][y * frame->linesize[0] + x]; }

} // namespace

TEST(ASDemuxerOrientation, PicturesAndDescriptionAreUpright)
{
    const std::string path = phoneClip();
    ASSERT_FALSE(path.empty());
    Ref<ASFileIOSource> io(new ASFileIOSource(path.c_str()));
    ASSERT_GE(io->openIOSource(false), 0);
    // The file source reports the turn from the stream before any decoding.
    const ASVideoOrientation orientation = io->getStreamOrientation(0);
    EXPECT_EQ(orientation.clockwiseDegrees(), 90);

    // Both decode paths must rotate: once decoding directly, and once through the decode cache.
    for (const bool cached : { false, true }) {
        SCOPED_TRACE(cached ? "through the decode cache" : "decoded directly");
        Ref<ASDemuxerSource> source(new ASDemuxerSource(path.c_str()));
        ASSERT_EQ(source->openIOSource(true), 0);
        source->setDecodeCacheEnabled(cached);
        Ref<ASVideoDescription> description(source->videoDescription());
        ASSERT_TRUE(description);
        // Width and height swap, so the stored 320x240 is described and decoded as 240x320.
        EXPECT_EQ(description->getWidth(), 240);
        EXPECT_EQ(description->getHeight(), 320);
        int pictures = 0;
        while (ASVideoFrame* frame = source->nextVideo()) {
            Ref<ASVideoFrame> held(frame);
            const AVFrame* picture = frame->frame();
            ASSERT_EQ(picture->width, 240);
            ASSERT_EQ(picture->height, 320);
            // After the quarter turn clockwise, the white top-left box lands in the top-right
            // corner, so x 230 of 240 is white and x 10 is black.
            EXPECT_GT(lumaAt(picture, 230, 10), 200) << "the white corner is now top right";
            EXPECT_LT(lumaAt(picture, 10, 10), 50);
            ++pictures;
        }
        // 0.4 s at 25 fps is 10 pictures.
        EXPECT_EQ(pictures, 10);
    }
}
