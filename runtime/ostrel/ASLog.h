#pragma once

#include <cstdarg>
#include <functional>
#include <string>

// The one sink for the diagnostic lines of every library. A line says how
// serious it is, which component wrote it and which object it concerns.
//
// By default each line is written, unchanged, to the stream it names
// (standard error for most, standard output for a few), so that it reaches
// the terminal and, through ASLogConfig, the log file as it always did.
// A program may add receivers (the command-line converter shows lines above
// its progress bars, the desktop program keeps them with the item concerned)
// and may turn the default streams off.
//
// Thread-safe: lines arrive from worker threads. Receivers are called on the
// writing thread, one line at a time, and must not write to the sink
// themselves.
enum class ASLogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3 };
enum class ASLogStream { Error = 0, Output = 1 };

struct ASLogLine {
    ASLogLevel level = ASLogLevel::Info;
    // Static text naming the writer ("transcode", "input", "ffmpeg" ...).
    const char* component = "";
    // The object the line concerns (a task, a source, an FFmpeg context);
    // only compared, never dereferenced. May be null.
    const void* object = nullptr;
    ASLogStream stream = ASLogStream::Error;
    // Exactly as written to the stream, trailing line break included.
    std::string text;
    // The text without trailing line breaks and blanks.
    std::string trimmed() const;
};

class ASLog {
public:
    using Receiver = std::function<void(const ASLogLine&)>;

    // printf-style; the formatted text goes out as it is.
    static void write(ASLogLevel level, const char* component, const void* object, ASLogStream stream,
                      const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 5, 6)))
#endif
        ;
    static void writeV(ASLogLevel level, const char* component, const void* object, ASLogStream stream,
                       const char* format, va_list args);
    static void writeLine(const ASLogLine& line);

    // Shorthands for the two streams.
    static void error(const char* component, const void* object, const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 3, 4)))
#endif
        ;
    static void output(const char* component, const void* object, const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 3, 4)))
#endif
        ;

    // Returns an id for removeReceiver. The receiver sees every line from
    // the next one on.
    static int addReceiver(Receiver receiver);
    // After it returns the receiver is not called any more.
    static void removeReceiver(int id);

    // Whether lines still go to standard output and error (default true).
    static void setStreamsEnabled(bool enabled);
    static bool streamsEnabled();
};

// Adds a receiver for its own lifetime.
class ASLogReceiverScope {
public:
    explicit ASLogReceiverScope(ASLog::Receiver receiver) : m_id(ASLog::addReceiver(std::move(receiver))) {}
    ~ASLogReceiverScope() { ASLog::removeReceiver(m_id); }
    ASLogReceiverScope(const ASLogReceiverScope&) = delete;
    ASLogReceiverScope& operator=(const ASLogReceiverScope&) = delete;

private:
    int m_id;
};
