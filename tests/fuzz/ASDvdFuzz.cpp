// libFuzzer target for DVD navigation: the input is a disc folder of one
// title set (see DvdFuzzInput.h), written to a scratch folder in memory
// (/dev/shm where there is one) and loaded as the DVD page loads a disc:
// every title is listed and checked, then the first title kept is read for a
// bounded number of frames, with its first sub-picture track burnt in, sought
// into its middle and read again. Every input must load or be refused
// without a crash, a leak or a hang; the fuzzer's per-input time-out and
// memory limit catch the last two.

#include "ASAudioFrame.h"
#include "ASDVDContext.h"
#include "ASDVDLoader.h"
#include "ASDVDLoaderDelegate.h"
#include "ASDVDTitle.h"
#include "ASDemuxerSource.h"
#include "ASLog.h"
#include "ASVideoFrame.h"

#include "DvdFuzzInput.h"

extern "C" {
#include <libavutil/log.h>
}

#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>

namespace {

std::string discFolder;

class Completion : public ASDVDLoaderDelegate {
public:
    void loadStarted(ASDVDLoader*) override {}
    void loadProgress(float, const std::string&, ASDVDLoader*) override {}
    void loadCompleted(ASDVDContext* loaded, const std::string&, ASDVDLoader*) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_context = loaded;
        m_completed = true;
        m_done.notify_all();
    }

    // The loaded disc (caller releases), or null.
    ASDVDContext* load(const std::string& path)
    {
        ASDVDLoader loader(this);
        loader.StartLoad(path);
        std::unique_lock<std::mutex> lock(m_mutex);
        m_done.wait(lock, [this] { return m_completed; });
        return m_context;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_completed = false;
    ASDVDContext* m_context = nullptr;
};

void writeFile(const std::string& name, const std::string& bytes)
{
    std::ofstream out(discFolder + "/VIDEO_TS/" + name, std::ios::binary | std::ios::trunc);
    out << bytes;
}

void removeDisc()
{
    for (const char* name : {"VIDEO_TS.IFO", "VTS_01_0.IFO", "VTS_01_1.VOB"})
        std::remove((discFolder + "/VIDEO_TS/" + name).c_str());
    rmdir((discFolder + "/VIDEO_TS").c_str());
    rmdir(discFolder.c_str());
}

// Pictures and sound in turn, at most `limit` of each.
void readFrames(ASDemuxerSource* source, int limit)
{
    for (int i = 0; i < limit; ++i) {
        ASVideoFrame* picture = source->nextVideo();
        ASAudioFrame* sound = source->nextAudio();
        if (picture)
            picture->release();
        if (sound)
            sound->release();
        if (!picture && !sound)
            return;
    }
}

// What "dvd info" shows of a title.
void describe(ASDVDTitle* title)
{
    (void)title->GetTitleSize();
    (void)title->GetChapterCount();
    for (int i = 0; i <= static_cast<int>(title->getNumberOfAudioStream()); ++i) {
        (void)title->GetAudioStreamCodecName(i);
        (void)title->GetAudioStreamLanguageAtIndex(i);
        (void)title->GetAudioStreamChannelAtIndex(i);
    }
    for (int i = 0; i <= static_cast<int>(title->getNumberOfSubpicStream()); ++i)
        (void)title->GetSubtitleLanguageAtIndex(i);
}

void readFirstTitle(ASDVDContext* context)
{
    for (int i = 0; i < context->GetTitleDemuxingSourceCount(); ++i)
        describe(context->GetTitleAtIndex(i));
    ASDemuxerSource* source = context->GetTitleDemuxingSource(0);
    ASDVDTitle* title = context->GetTitleAtIndex(0);
    if (!source || !title)
        return;
    if (title->getNumberOfSubpicStream() > 0)
        source->setCurrentSubtitleStream(title->convertSubStreamIndexToAll(0));
    source->setDecodeCacheEnabled(true);
    source->seekTo(0);
    readFrames(source, 60);
    source->seekTo(static_cast<int64_t>(source->getFileDuration() / 2));
    readFrames(source, 30);
    (void)source->readFailure();
    source->setDecodeCacheEnabled(false);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    av_log_set_level(AV_LOG_QUIET);
    // The engine's and libdvdread's lines would drown the fuzzer's.
    if (!std::getenv("QUENRA_FUZZ_VERBOSE"))
        ASLog::setStreamsEnabled(false);
    struct stat info;
    const std::string root = stat("/dev/shm", &info) == 0 && S_ISDIR(info.st_mode) ? "/dev/shm" : ".";
    discFolder = root + "/quenra-dvd-fuzz-" + std::to_string(getpid());
    mkdir(discFolder.c_str(), 0700);
    mkdir((discFolder + "/VIDEO_TS").c_str(), 0700);
    std::atexit(removeDisc);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const dvdfuzz::DiscFiles files = dvdfuzz::unpack(data, size);
    writeFile("VIDEO_TS.IFO", files.managerIfo);
    writeFile("VTS_01_0.IFO", files.titleSetIfo);
    writeFile("VTS_01_1.VOB", files.titleVob);
    Completion completion;
    if (ASDVDContext* context = completion.load(discFolder)) {
        readFirstTitle(context);
        context->release();
    }
    return 0;
}
