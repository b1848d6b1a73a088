/*
 * Hooks FFmpeg's logging into ASLog. install() registers onFFmpegLog once, however many threads
 * call it. The callback then drops pieces above FFmpeg's current level and formats the rest with
 * FFmpeg's prefix logic. It gathers pieces per thread until a newline ends the line, then writes
 * one ASLogLine on the error stream, carrying the level and context of the line's first piece.
 */
#include "ASFFmpegLog.h"

#include <mutex>
#include <string>

#include "ASLog.h"

extern "C" {
#include <libavutil/log.h>
}

namespace {

// FFmpeg levels grow less severe as the number rises, so the checks run from most severe down; for
// example AV_LOG_VERBOSE is above AV_LOG_INFO and falls through to Debug.
ASLogLevel levelFor(int level)
{
    if (level <= AV_LOG_ERROR)
        return ASLogLevel::Error;
    if (level <= AV_LOG_WARNING)
        return ASLogLevel::Warning;
    if (level <= AV_LOG_INFO)
        return ASLogLevel::Info;
    return ASLogLevel::Debug;
}

// FFmpeg writes a line in pieces; receivers get whole lines. Pieces of one
// line come from one thread.
void onFFmpegLog(void* context, int level, const char* format, va_list args)
{
    // Honours av_log_set_level before any formatting, so filtered pieces never enter the pending
    // line.
    if (level > av_log_get_level())
        return;
    // printPrefix carries over between calls, so av_log_format_line2 prefixes only the start of a
    // line; thread_local keeps the lines of different threads apart.
    thread_local int printPrefix = 1;
    thread_local std::string pending;
    thread_local void* pendingContext = nullptr;
    thread_local int pendingLevel = AV_LOG_INFO;
    char text[1024];
    av_log_format_line2(context, level, format, args, text, sizeof text, &printPrefix);
    // The first piece of a line fixes its context and level; later pieces only add text.
    if (pending.empty()) {
        pendingContext = context;
        pendingLevel = level;
    }
    pending += text;
    // Without a closing newline the text stays pending for the next piece.
    if (pending.empty() || pending.back() != '\n')
        return;
    ASLogLine line;
    line.level = levelFor(pendingLevel);
    line.component = "ffmpeg";
    line.object = pendingContext;
    line.stream = ASLogStream::Error;
    // The swap hands the text over without a copy; clear() then empties pending, whatever
    // line.text held before.
    line.text.swap(pending);
    pending.clear();
    ASLog::writeLine(line);
}

} // namespace

void ASFFmpegLog::install()
{
    // call_once lets concurrent first calls register the callback only once.
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_callback(onFFmpegLog); });
}
