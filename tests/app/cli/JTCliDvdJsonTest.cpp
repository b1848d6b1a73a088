// "quenra-cli dvd convert --json": the rip's progress as one JSON object per
// line, the same events as "convert --json".

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <vector>

#include "QuenraTestDvd.h"

// Runs the real binary on two seconds of title 2 with --json and reads all of stdout once it
// exits. Each non-blank line must parse as a JSON object on its own. The first must report
// "started", and the last must report "done" at 100 percent with an output path that exists.
TEST(JTCliDvdJson, ProgressLinesParseAndEndWithTheOutput)
{
    QTemporaryDir dir;
    QProcess process;
    process.start(QStringLiteral(QUENRA_BINARY_DIR "/bin/quenra-cli"),
                  { "dvd", "convert", QString::fromStdString(QuenraTestDvd::path(QuenraTestDvd::TwoTitleSets)),
                    "--title", "2", "--end", "2", "--preset", "0/0", "--out", dir.path(), "--json" });
    // The wait is capped at three minutes; a false result means the process never finished, and
    // the test stops before reading partial output.
    ASSERT_TRUE(process.waitForFinished(180000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    std::vector<QJsonObject> events;
    for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
        // When output ends in a newline, split yields a trailing empty element, and that element
        // is skipped here rather than parsed.
        if (line.trimmed().isEmpty())
            continue;
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(line, &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
        events.push_back(document.object());
    }
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events.front().value("state").toString(), "started");
    const QJsonObject last = events.back();
    EXPECT_EQ(last.value("state").toString(), "done");
    EXPECT_EQ(last.value("percent").toDouble(), 100.0);
    EXPECT_TRUE(QFileInfo::exists(last.value("output").toString())) << last.value("output").toString().toStdString();
}
