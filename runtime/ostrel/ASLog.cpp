/*
 * Each line, however it is written, ends in writeLine: write, error and output fix the level and
 * stream and pass their arguments to writeV, which formats them into an ASLogLine. writeLine first
 * copies the line to standard output or error while the streams flag is set, then hands it to
 * every receiver. Receivers sit in one registry with an id each. The registry lock guards the
 * list, and a second lock, delivery, is held while receivers run so that removal can wait for a
 * delivery in progress.
 */
#include "ASLog.h"

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace {

// Receivers are held by shared_ptr, so a delivery's snapshot keeps one alive after removeReceiver
// erases its entry.
struct Registered {
    int id;
    std::shared_ptr<ASLog::Receiver> receiver;
};

// Receivers are called outside the registry lock (one may take long, or a
// line may arrive while another thread adds a receiver) but one line at a
// time, so a receiver never sees two lines at once.
struct Registry {
    std::mutex mutex;
    std::mutex delivery;
    std::vector<Registered> receivers;
    int nextId = 1;
    std::atomic<bool> streams{true};
};

Registry& registry()
{
    static Registry* instance = new Registry; // lines may arrive during exit
    return *instance;
}

std::string format(const char* text, va_list args)
{
    va_list measure;
    va_copy(measure, args);
    // A null buffer of size zero makes vsnprintf only count, and the copy is needed because that
    // pass consumes the va_list; for "%d\n" with 42 the length is 3.
    const int length = std::vsnprintf(nullptr, 0, text, measure);
    va_end(measure);
    // A format error (negative) and an empty result both give an empty text.
    if (length <= 0)
        return std::string();
    // One byte more for the terminating null that vsnprintf writes, cut off again below: 4 bytes,
    // then 3.
    std::string out(static_cast<size_t>(length) + 1, '\0');
    std::vsnprintf(out.data(), out.size(), text, args);
    out.resize(static_cast<size_t>(length));
    return out;
}

} // namespace

std::string ASLogLine::trimmed() const
{
    size_t end = text.size();
    while (end > 0 && (text[end - 1] == '\n' || text[end - 1] == '\r' || text[end - 1] == ' '))
        --end;
    return text.substr(0, end);
}

void ASLog::writeLine(const ASLogLine& line)
{
    Registry& r = registry();
    if (r.streams.load()) {
        FILE* stream = line.stream == ASLogStream::Output ? stdout : stderr;
        std::fwrite(line.text.data(), 1, line.text.size(), stream);
        std::fflush(stream);
    }
    // Copying the list lets the registry lock go before any receiver runs, so adding a receiver
    // never waits on a slow one.
    std::vector<std::shared_ptr<Receiver>> receivers;
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        for (const Registered& entry : r.receivers)
            receivers.push_back(entry.receiver);
    }
    if (receivers.empty())
        return;
    std::lock_guard<std::mutex> lock(r.delivery);
    for (const auto& receiver : receivers)
        (*receiver)(line);
}

void ASLog::writeV(ASLogLevel level, const char* component, const void* object, ASLogStream stream,
                   const char* text, va_list args)
{
    ASLogLine line;
    line.level = level;
    line.component = component ? component : "";
    line.object = object;
    line.stream = stream;
    line.text = format(text, args);
    writeLine(line);
}

void ASLog::write(ASLogLevel level, const char* component, const void* object, ASLogStream stream,
                  const char* text, ...)
{
    va_list args;
    va_start(args, text);
    writeV(level, component, object, stream, text, args);
    va_end(args);
}

void ASLog::error(const char* component, const void* object, const char* text, ...)
{
    va_list args;
    va_start(args, text);
    writeV(ASLogLevel::Error, component, object, ASLogStream::Error, text, args);
    va_end(args);
}

void ASLog::output(const char* component, const void* object, const char* text, ...)
{
    va_list args;
    va_start(args, text);
    writeV(ASLogLevel::Info, component, object, ASLogStream::Output, text, args);
    va_end(args);
}

int ASLog::addReceiver(Receiver receiver)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    const int id = r.nextId++;
    r.receivers.push_back({ id, std::make_shared<Receiver>(std::move(receiver)) });
    return id;
}

void ASLog::removeReceiver(int id)
{
    Registry& r = registry();
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        for (auto it = r.receivers.begin(); it != r.receivers.end(); ++it) {
            if (it->id == id) {
                // Only the first entry with the id goes; an unknown id changes nothing.
                r.receivers.erase(it);
                break;
            }
        }
    }
    // A line being delivered may still hold the receiver; wait it out so the
    // caller may destroy what the receiver refers to.
    std::lock_guard<std::mutex> wait(r.delivery);
}

void ASLog::setStreamsEnabled(bool enabled)
{
    registry().streams = enabled;
}

bool ASLog::streamsEnabled()
{
    return registry().streams.load();
}
