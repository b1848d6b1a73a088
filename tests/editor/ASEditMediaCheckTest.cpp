// Files that an edit names are checked as the editing filters will read
// them, so that what they cannot use is refused with the reason instead of
// being left out without a word.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>

#include "ASEditMediaCheck.h"
#include "QuenraTestMedia.h"

namespace {

using Q = QuenraTestMedia;

QString fixture(Q::Fixture f)
{
    return QString::fromStdString(Q::path(f));
}

// A local playlist whose segment lies on the network.
QString networkPlaylist()
{
    const QString path = QString::fromStdString(Q::scratchPath("segments.m3u8"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\nhttp://127.0.0.1:9/segment.png\n#EXT-X-ENDLIST\n");
    return path;
}

QString logo()
{
    const QString path = QString::fromStdString(Q::scratchPath("logo.png"));
    QImage image(32, 16, QImage::Format_ARGB32);
    image.fill(Qt::red);
    EXPECT_TRUE(image.save(path, "PNG"));
    return path;
}

struct Case {
    const char* name;
    QString path;
    // Subtitle stream (-1: the best one); kPicture checks a watermark picture.
    int stream;
    // What the reason starts with; empty: no reason.
    QString reason;
};

constexpr int kPicture = -2;

} // namespace

TEST(ASEditMediaCheckTest, RefusesWhatTheFiltersCannotUse)
{
    const Case cases[] = {
        {"subtitle file", fixture(Q::SubtitleSrt), -1, ""},
        {"random bytes as subtitle", fixture(Q::RandomBytes), -1, "cannot be read ("},
        {"accounts as subtitle", fixture(Q::AccountsAsSrt), -1, "cannot be read ("},
        {"text stream of a film", fixture(Q::MkvTwoAudioSubtitle), 0, ""},
        {"stream past the last", fixture(Q::MkvTwoAudioSubtitle), 1, "has no subtitle stream 2"},
        {"picture subtitles", fixture(Q::MkvDvdSubtitle), 0,
         "holds picture subtitles; only text subtitles can be burnt in"},
        {"film without subtitles", fixture(Q::H264AacMp4), -1, "holds no subtitles"},
        {"playlist of network segments as subtitle", networkPlaylist(), -1, "cannot be read ("},
        {"picture", logo(), kPicture, ""},
        {"30000x30000 picture", fixture(Q::OversizedPng), kPicture,
         "is 30000x30000 pixels, more than the 16384x16384 a watermark may have"},
        {"text as picture", fixture(Q::TextAsMp4), kPicture, "cannot be read ("},
        {"subtitle as picture", fixture(Q::SubtitleSrt), kPicture, "holds no picture"},
        {"playlist of network segments as picture", networkPlaylist(), kPicture, "cannot be read ("},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString reason = c.stream == kPicture ? ASEditMediaCheck::pictureProblem(c.path)
                                                    : ASEditMediaCheck::subtitleProblem(c.path, c.stream);
        if (c.reason.isEmpty())
            EXPECT_EQ(reason, QString());
        else
            EXPECT_TRUE(reason.startsWith(c.reason)) << reason.toStdString();
    }
}
