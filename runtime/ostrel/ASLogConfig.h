#pragma once

#include <memory>

// Sends everything the process writes to standard output and standard error
// into a log file as well, line by line, while it still reaches the terminal.
// Constructed once at start-up; the destructor restores both streams.
class ASLogConfig {
public:
    ASLogConfig();
    ~ASLogConfig();
    ASLogConfig(const ASLogConfig&) = delete;
    ASLogConfig& operator=(const ASLogConfig&) = delete;

    // path: absolute path of the log file, appended to. Returns false when the
    // file cannot be opened or the streams cannot be redirected; the streams
    // are then left as they were. A second call replaces the first log.
    bool setupLog(const char* path);

private:
    struct Tee;
    void stop();
    std::unique_ptr<Tee> m_tee;
};
