#pragma once

// Routes FFmpeg's own log lines into the ASLog sink (component "ffmpeg",
// the object being the FFmpeg context that wrote the line), keeping FFmpeg's
// level filter (av_log_set_level) and its "[name @ 0x...]" prefixes.
// Installed once by the engine objects that drive FFmpeg; any thread.
class ASFFmpegLog {
public:
    static void install();
};
