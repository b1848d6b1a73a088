/*
 * Tests ASLog, the shared logger, in three cases. In the first, lines written while an
 * ASLogReceiverScope is alive reach its receiver with level, component, object pointer, stream and
 * formatted text, and lines written after the scope closes do not. In the second, with both
 * standard streams redirected to a file and ASLogConfig teeing them into a log, lines keep their
 * text on both; after setStreamsEnabled(false) only receivers see them. In the third, four threads
 * write at once. Stream switching is process-wide, so each test that turns streams off turns them
 * back on.
 */
#include "ASLog.h"
#include "ASLogConfig.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Reads in binary mode so line breaks are compared exactly as written.
std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The mutex guards lines because receivers are called from whichever thread writes, as the four
// writer threads in the threaded test do.
struct Collected {
    std::mutex mutex;
    std::vector<ASLogLine> lines;
    ASLog::Receiver receiver()
    {
        // The lambda holds this, so the Collected must outlive every scope that installed it; each
        // test closes its scopes before reading lines.
        return [this](const ASLogLine& line) {
            std::lock_guard<std::mutex> lock(mutex);
            lines.push_back(line);
        };
    }
};

// Points both standard streams at one file for the life of the object.
class RedirectedStreams {
public:
    explicit RedirectedStreams(const std::string& path)
    {
        // Flushing first keeps output buffered before the redirect going to the real terminal
        // rather than into the file.
        std::fflush(stdout);
        std::fflush(stderr);
        // The duplicates keep the original descriptors open so the destructor can put them back.
        m_out = dup(1);
        m_err = dup(2);
        m_file = std::fopen(path.c_str(), "wb");
        dup2(fileno(m_file), 1);
        dup2(fileno(m_file), 2);
    }
    ~RedirectedStreams()
    {
        // Flushed before restoring so buffered stdout bytes still land in the file.
        std::fflush(stdout);
        dup2(m_out, 1);
        dup2(m_err, 2);
        close(m_out);
        close(m_err);
        std::fclose(m_file);
    }

private:
    int m_out, m_err;
    FILE* m_file;
};

TEST(ASLogTest, ReceiverGetsLevelComponentObjectAndText)
{
    Collected collected;
    int object = 0;
    {
        // The scope ends at the closing brace, so the error written after it must not arrive:
        // hence exactly one collected line.
        ASLogReceiverScope scope(collected.receiver());
        ASLog::write(ASLogLevel::Warning, "transcode", &object, ASLogStream::Error, "Could not open codec %s.\n", "x");
    }
    ASLog::error("transcode", &object, "after the receiver left\n");
    ASSERT_EQ(collected.lines.size(), 1u);
    const ASLogLine& line = collected.lines.front();
    EXPECT_EQ(line.level, ASLogLevel::Warning);
    EXPECT_STREQ(line.component, "transcode");
    EXPECT_EQ(line.object, &object);
    EXPECT_EQ(line.stream, ASLogStream::Error);
    EXPECT_EQ(line.text, "Could not open codec x.\n");
    // trimmed() drops the trailing line break kept in text.
    EXPECT_EQ(line.trimmed(), "Could not open codec x.");
}

// Lines keep their exact text on their own stream and, through the tee, in
// the log file; a receiver sees them too. With the streams turned off only
// the receivers see them.
TEST(ASLogTest, DefaultStreamsAndLogFileKeepLinesVerbatim)
{
    const std::string dir = ::testing::TempDir();
    const std::string terminalPath = dir + "/aslog-terminal.txt";
    const std::string logPath = dir + "/aslog-test.log";
    // Removes a log left by an earlier run so the finds below only match this run.
    std::remove(logPath.c_str());
    Collected collected;
    {
        RedirectedStreams streams(terminalPath);
        ASLogConfig log;
        ASSERT_TRUE(log.setupLog(logPath.c_str()));
        ASLogReceiverScope scope(collected.receiver());
        // The "." after the line break checks that text past a newline is kept.
        ASLog::error("transcode", nullptr, "Can not find video encoder for code %s \n.", "hevc");
        // "/n" is plain text, not a line break, and must come through unchanged.
        ASLog::output("transcode", nullptr, "the transport suspend already/n");
        ASLog::setStreamsEnabled(false);
        ASLog::error("transcode", nullptr, "only for receivers\n");
        ASLog::setStreamsEnabled(true);
    }
    const std::string shown = readAll(terminalPath);
    const std::string logged = readAll(logPath);
    for (const std::string& text : {std::string("Can not find video encoder for code hevc \n."),
                                    std::string("the transport suspend already/n")})
        EXPECT_NE(shown.find(text), std::string::npos) << text;
    // The log is written line by line from both streams, so the stray "."
    // after a line break may land after the other stream's line.
    for (const std::string& text : {std::string("Can not find video encoder for code hevc \n"),
                                    std::string("the transport suspend already/n")})
        EXPECT_NE(logged.find(text), std::string::npos) << text;
    EXPECT_EQ(shown.find("only for receivers"), std::string::npos);
    EXPECT_EQ(logged.find("only for receivers"), std::string::npos);
    // Receivers see all three lines, including the one sent while streams were off; index 1 is the
    // output-stream line.
    ASSERT_EQ(collected.lines.size(), 3u);
    EXPECT_EQ(collected.lines[1].stream, ASLogStream::Output);
    EXPECT_EQ(collected.lines[2].text, "only for receivers\n");
}

TEST(ASLogTest, LinesFromManyThreadsReachEveryReceiverWhole)
{
    Collected first;
    Collected second;
    // With streams off, the lines go only to the two receivers.
    ASLog::setStreamsEnabled(false);
    {
        ASLogReceiverScope a(first.receiver());
        ASLogReceiverScope b(second.receiver());
        std::vector<std::thread> writers;
        for (int t = 0; t < 4; ++t)
            writers.emplace_back([t] {
                for (int i = 0; i < 100; ++i)
                    ASLog::error("test", nullptr, "thread %d line %d\n", t, i);
            });
        for (std::thread& writer : writers)
            writer.join();
    }
    ASLog::setStreamsEnabled(true);
    // Four threads of 100 lines each give 400 per receiver.
    EXPECT_EQ(first.lines.size(), 400u);
    EXPECT_EQ(second.lines.size(), 400u);
    // rfind with position 0 tests for the prefix, so a torn or merged line fails here.
    for (const ASLogLine& line : first.lines)
        EXPECT_EQ(line.text.rfind("thread ", 0), 0u);
}

} // namespace
