/*
 * Checks that once ASFFmpegLog::install() has hooked FFmpeg's log callback into the ASLog sink,
 * two partial av_log calls on one context arrive as a single line tagged "ffmpeg" at Error level
 * with FFmpeg's "@ 0x" context prefix. A message below av_log's level never arrives.
 */
#include "ASFFmpegLog.h"
#include "ASLog.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

namespace {

// FFmpeg's lines reach the sink whole, with the context that wrote them,
// and FFmpeg's own level filter still decides which are written.
TEST(ASFFmpegLogTest, FFmpegLinesReachTheSinkWithTheirContext)
{
    ASFFmpegLog::install();
    std::mutex mutex;
    std::vector<ASLogLine> lines;
    AVFormatContext* context = avformat_alloc_context();
    ASSERT_NE(context, nullptr);
    const int savedLevel = av_log_get_level();
    // Warning lets both Error calls through and drops the Info one, so exactly one joined line is
    // expected.
    av_log_set_level(AV_LOG_WARNING);
    ASLog::setStreamsEnabled(false);
    {
        ASLogReceiverScope scope([&](const ASLogLine& line) {
            std::lock_guard<std::mutex> lock(mutex);
            // Only lines from this context are kept, so messages from other FFmpeg objects cannot
            // change the count.
            if (line.object == context)
                lines.push_back(line);
        });
        av_log(context, AV_LOG_ERROR, "first part ");
        av_log(context, AV_LOG_ERROR, "and the end %d\n", 7);
        av_log(context, AV_LOG_INFO, "below the level\n");
    }
    // Global log state is put back after the receiver scope ends, before any assertion can return
    // early.
    ASLog::setStreamsEnabled(true);
    av_log_set_level(savedLevel);
    avformat_free_context(context);

    ASSERT_EQ(lines.size(), 1u);
    EXPECT_STREQ(lines[0].component, "ffmpeg");
    EXPECT_EQ(lines[0].level, ASLogLevel::Error);
    EXPECT_NE(lines[0].text.find("first part and the end 7\n"), std::string::npos) << lines[0].text;
    EXPECT_NE(lines[0].text.find("@ 0x"), std::string::npos) << "the context prefix is kept";
}

} // namespace
