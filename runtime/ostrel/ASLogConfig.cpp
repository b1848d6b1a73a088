/*
 * setupLog points descriptors 1 and 2 at pipes, each drained by a pump thread that copies every
 * chunk to a duplicate of the original descriptor and appends whole lines to the file under one
 * shared lock. stop restores the originals, which ends the pipes, then joins the pumps and closes
 * the file. m_tee is set only while a redirection is in place.
 */
#include "ASLogConfig.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
// The POSIX names map to their Windows CRT forms, so the code below is written once.
#define dup _dup
#define dup2 _dup2
#define close _close
#define read _read
#define write _write
static int makePipe(int fds[2]) { return _pipe(fds, 65536, _O_BINARY); }
#else
#include <unistd.h>
static int makePipe(int fds[2]) { return pipe(fds); }
#endif

namespace {

// One redirected stream: the descriptor now feeds a pipe, a thread copies
// each chunk to the saved original and each complete line to the log.
struct Channel {
    int target = -1;   // 1 or 2
    int original = -1; // duplicate of the terminal side
    int readEnd = -1;
    std::thread pump;
};

bool writeAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        // write may take only part of the data; the loop goes on until all is out or the
        // descriptor fails.
        const auto n = write(fd, data, static_cast<unsigned>(size));
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

} // namespace

struct ASLogConfig::Tee {
    FILE* file = nullptr;
    std::mutex fileMutex;
    Channel channels[2];

    void pump(Channel& channel)
    {
        std::string pending;
        std::vector<char> buffer(4096);
        for (;;) {
            const auto n = read(channel.readEnd, buffer.data(), static_cast<unsigned>(buffer.size()));
            if (n <= 0)
                break;
            writeAll(channel.original, buffer.data(), static_cast<size_t>(n));
            pending.append(buffer.data(), static_cast<size_t>(n));
            // Only text up to the last line break is logged and the rest waits for the next chunk:
            // "ab\ncd" logs "ab\n" and keeps "cd".
            const auto lastNewline = pending.rfind('\n');
            if (lastNewline != std::string::npos) {
                writeLines(pending.data(), lastNewline + 1);
                pending.erase(0, lastNewline + 1);
            }
        }
        // At end of input an unfinished line is still logged, with a line break added.
        if (!pending.empty()) {
            pending.push_back('\n');
            writeLines(pending.data(), pending.size());
        }
    }

    void writeLines(const char* data, size_t size)
    {
        // Whole lines under one lock, so lines of the two streams never interleave.
        std::lock_guard<std::mutex> lock(fileMutex);
        fwrite(data, 1, size, file);
        fflush(file);
    }
};

ASLogConfig::ASLogConfig() = default;

ASLogConfig::~ASLogConfig() { stop(); }

bool ASLogConfig::setupLog(const char* path)
{
    stop();
    if (!path)
        return false;
    auto tee = std::make_unique<Tee>();
    tee->file = std::fopen(path, "ab");
    if (!tee->file)
        return false;

    // Text buffered before the switch goes to the terminal, not into the log.
    fflush(stdout);
    fflush(stderr);
    const int targets[2] = {1, 2};
    for (int i = 0; i < 2; ++i) {
        Channel& channel = tee->channels[i];
        int fds[2] = {-1, -1};
        channel.target = targets[i];
        channel.original = dup(channel.target);
        // On failure this channel's descriptors are closed, and stop() undoes any channel already
        // redirected.
        if (channel.original < 0 || makePipe(fds) != 0 || dup2(fds[1], channel.target) < 0) {
            for (int fd : {channel.original, fds[0], fds[1]})
                if (fd >= 0)
                    close(fd);
            channel.original = -1;
            m_tee = std::move(tee);
            stop();
            return false;
        }
        // Only the target descriptor keeps the pipe's write end, so restoring it later gives the
        // pump end of input.
        close(fds[1]);
        channel.readEnd = fds[0];
        Tee* raw = tee.get();
        // The Tee does not move when its unique_ptr is moved, so the pointer and the channel
        // reference stay valid.
        channel.pump = std::thread([raw, &channel] { raw->pump(channel); });
    }
    setvbuf(stderr, nullptr, _IONBF, 0);
    m_tee = std::move(tee);
    return true;
}

void ASLogConfig::stop()
{
    if (!m_tee)
        return;
    fflush(stdout);
    fflush(stderr);
    for (Channel& channel : m_tee->channels) {
        if (channel.original < 0)
            continue;
        // Putting the original back closes the last write end of the pipe,
        // so the pump reads to the end of what was written and exits.
        dup2(channel.original, channel.target);
        if (channel.pump.joinable())
            channel.pump.join();
        close(channel.original);
        channel.original = -1;
        close(channel.readEnd);
    }
    std::fclose(m_tee->file);
    m_tee.reset();
}
