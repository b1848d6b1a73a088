// A DVD rip's audio stream carries the language the disc gives the chosen
// track, as the three-letter code outputs hold.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>

#include <string>

#include "DvdTestSupport.h"
#include "QuenraTestDvd.h"
#include "QuenraTestMedia.h"
#include "QuenraTestRef.h"

#include "ASAudioDescription.h"
#include "ASDVDTitle.h"
#include "ASDemuxerSource.h"
#include "ASFormatDescription.h"
#include "ASTranscodingDestination.h"
#include "ASTranscodingTask.h"
#include "ASTranscodingTaskDelegate.h"
#include "ASVideoDescription.h"

namespace {

using quenratest::Ref;

// Keeps the result code the task reports at its end; -1 means taskCompleteWithResultCode was never
// called. The other callbacks ignore what they are given.
class Completion : public ASTranscodingTaskDelegate {
public:
    void taskStart() override {}
    void taskProcessAtPercent(float) override {}
    void taskProcessPaused() override {}
    void taskCompleteWithResultCode(ASTranscodingCompleteResult code) override { result = code; }
    int result = -1;
};

// The language tags of the file's audio streams, in order ("" for none).
QStringList audioLanguages(const std::string& path)
{
    // Runs ffprobe on audio streams only and asks just for each stream's language tag, as JSON. A
    // stream without a tag yields an empty string, since toString of an absent value is empty. No
    // output at all yields an empty list.
    QProcess probe;
    probe.start("ffprobe", { "-v", "error", "-select_streams", "a", "-show_entries", "stream_tags=language", "-of",
                             "json", QString::fromStdString(path) });
    // Waits at most 60 s before reading the output.
    probe.waitForFinished(60000);
    QStringList languages;
    for (const QJsonValue& stream : QJsonDocument::fromJson(probe.readAllStandardOutput()).object().value("streams").toArray())
        languages << stream.toObject().value("tags").toObject().value("language").toString();
    return languages;
}

// result stays -1 when the task never started or never reported an end.
struct Rip {
    int result = -1;
    std::string warning;
    QStringList languages;
};

// The first two seconds of the 15 s title with audio track `audio` (0-based).
Rip rip(ASDVDTitle* loaded, int audio, bool allAudio, const std::string& name)
{
    // A fresh title is built from the loaded title's set and TTU index, so each rip opens a title
    // of its own.
    auto* title = new ASDVDTitle(loaded->GetDVDTitleSet(), loaded->GetTTUIndex());
    EXPECT_TRUE(title->IsValidate());
    EXPECT_TRUE(title->FindStreamInfo());
    Ref<ASDemuxerSource> source(new ASDemuxerSource(title));
    EXPECT_EQ(source->openIOSource(true), 0);
    // The source takes the index returned by convertAudioStreamIndexToAll, not the 0-based audio
    // track number itself.
    source->setCurrentAudioStream(title->convertAudioStreamIndexToAll(static_cast<unsigned>(audio)));
    ASVideoDescription video;
    video.setCodecID(ASCodecIDH264);
    ASAudioDescription sound;
    sound.setCodecID(ASCodecIDAAC);
    Ref<ASFormatDescription> preset(new ASFormatDescription(&video, &sound, ASFormatIDMKV));
    if (allAudio)
        preset->trackSelection().keepAllAudio();
    const std::string output = QuenraTestMedia::scratchPath(name);
    Completion completion;
    Ref<ASTranscodingTask> task(
        new ASTranscodingTask(source.get(), new ASTranscodingDestination(output.c_str(), preset.get(), source.get())));
    task->setDelegate(&completion);
    task->setConvertStartTime(0);
    // With start 0, 2000000 gives the title's first two seconds.
    task->setConvertTime(2000000);
    Rip done;
    // A refused start is reported with the task's reason and returns the default Rip, whose result
    // of -1 fails the caller's success check.
    if (task->startTranscoding() != 0) {
        ADD_FAILURE() << task->failureReason();
        return done;
    }
    task->waitUntilExit();
    done.result = completion.result;
    done.warning = task->warning();
    done.languages = audioLanguages(output);
    return done;
}

} // namespace

TEST(ASDVDTrackLanguage, TheChosenTracksLanguageGoesIntoTheOutput)
{
    Ref<ASDVDContext> context(loadContext(QuenraTestDvd::path(QuenraTestDvd::TwoTitleSets)));
    ASSERT_TRUE(context);
    ASDVDTitle* title = nullptr;
    // Takes the first title with three audio tracks and a duration below 20000000, which on this
    // disc is the 15 s title.
    for (int i = 0; i < context->GetTitleDemuxingSourceCount() && !title; ++i) {
        ASDVDTitle* candidate = context->GetTitleAtIndex(i);
        if (candidate->getNumberOfAudioStream() == 3 && candidate->getFileDuration() < 20000000)
            title = candidate;
    }
    ASSERT_NE(title, nullptr) << "the 15 s title of set 1";
    const struct {
        int audio;
        // "qq" is no language: the track has none.
        const char* language;
    } cases[] = { { 0, "eng" }, { 1, "ger" }, { 2, "" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.audio);
        // Every case writes the same scratch file; each output is probed before the next case
        // overwrites it.
        const Rip done = rip(title, c.audio, false, "dvd-language.mkv");
        EXPECT_EQ(done.result, ASTranscodingCompleteSuccess);
        // Exactly one audio stream is expected, tagged with the chosen track's code; track 2 has
        // no language, so the probe reads an empty tag.
        EXPECT_EQ(done.languages, QStringList{ c.language });
    }
    // A title gives its chosen track only: asking for all says so.
    const Rip all = rip(title, 1, true, "dvd-all-audio.mkv");
    EXPECT_EQ(all.result, ASTranscodingCompleteSuccess);
    // Even with keepAllAudio set, the output holds just the chosen German track.
    EXPECT_EQ(all.languages, QStringList{ "ger" });
    EXPECT_NE(all.warning.find("only the chosen one is kept"), std::string::npos) << all.warning;
}
