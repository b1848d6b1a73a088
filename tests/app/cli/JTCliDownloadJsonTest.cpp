// "quenra-cli download --json" against the scripted tool: one JSON object
// per line, ending with the saved file or the reason it failed.

#include "DownloaderTestSupport.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <vector>

#include "QuenraTestCli.h"

using namespace downloader_test;

namespace {

// Runs the CLI with a 60 s limit and parses each non-blank output line as one JSON object. A line
// that fails to parse fails the test but still adds an empty object, so the event count stays in
// line with the output. The exit code is returned through the pointer.
std::vector<QJsonObject> jsonEvents(const QStringList& arguments, int* exitCode)
{
    const QuenraTestCli::Run run = QuenraTestCli::run(arguments, 60000);
    std::vector<QJsonObject> events;
    *exitCode = run.exitCode;
    for (const QByteArray& line : run.outBytes.split('\n')) {
        if (line.trimmed().isEmpty())
            continue;
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(line, &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
        events.push_back(document.object());
    }
    return events;
}

// Registers the tool's answer to the "formats" request, built from the DASH format-list fixture
// with the video file name "My Clip-abc123.mp4".
void answerOneVideo(FakeTool& tool)
{
    // The command asks for the names with the formats, in one run.
    tool.respond(QStringLiteral("formats"), formatsAnswer(QStringLiteral("list-formats-dash.txt"), "My Clip-abc123.mp4"));
}

} // namespace

// Two runs against fresh scripted tools. In the first, the download writes its file and the last
// event is "done". In the second, the tool exits 0 without writing, and the last event is "failed"
// with a reason.
TEST(JTCliDownloadJson, SavedAndFailedDownloadsAsJsonLines)
{
    const QString url = QStringLiteral("http://127.0.0.1:9/watch?v=abc123");
    {
        FakeTool tool;
        answerOneVideo(tool);
        // With this script the run must end in a "done" event whose output path exists.
        tool.respond(QStringLiteral("download"), "media \"$out\"\n");
        int exitCode = -1;
        const std::vector<QJsonObject> events = jsonEvents({ "download", "--json", "--out", tool.destination(), url },
                                                           &exitCode);
        EXPECT_EQ(exitCode, 0);
        ASSERT_GE(events.size(), 2u);
        EXPECT_EQ(events.front().value("state").toString(), "started");
        EXPECT_EQ(events.back().value("state").toString(), "done");
        EXPECT_TRUE(QFile::exists(events.back().value("output").toString()))
            << events.back().value("output").toString().toStdString();
    }
    {
        FakeTool tool;
        answerOneVideo(tool);
        // The tool succeeds but writes nothing, which the CLI must report as a failure.
        tool.respond(QStringLiteral("download"), "exit 0\n");
        int exitCode = -1;
        const std::vector<QJsonObject> events = jsonEvents({ "download", "--json", "--out", tool.destination(), url },
                                                           &exitCode);
        EXPECT_EQ(exitCode, 1);
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.back().value("state").toString(), "failed");
        EXPECT_TRUE(events.back().value("reason").toString().contains("no downloaded file"))
            << events.back().value("reason").toString().toStdString();
    }
}
