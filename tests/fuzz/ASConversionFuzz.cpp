// libFuzzer target for the conversion path: any bytes as an input file go
// through the demuxer source (read from memory through an I/O context), the
// conversion task and a destination writing a scratch file. Every input must
// convert or fail without a crash, a leak, a hang or a runaway output; the
// fuzzer's per-input time-out and memory limit catch the last two.

#include "ASAudioDescription.h"
#include "ASDemuxerSource.h"
#include "ASFileIOSource.h"
#include "ASFormatDescription.h"
#include "ASLog.h"
#include "ASTranscodingDestination.h"
#include "ASTranscodingTask.h"
#include "ASVideoDescription.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct MemoryInput {
    const uint8_t* data;
    size_t size;
    size_t position;
};

int readMemory(void* opaque, uint8_t* buffer, int wanted)
{
    auto* input = static_cast<MemoryInput*>(opaque);
    const size_t left = input->size - input->position;
    if (left == 0)
        return AVERROR_EOF;
    const size_t count = std::min(left, static_cast<size_t>(wanted));
    std::memcpy(buffer, input->data + input->position, count);
    input->position += count;
    return static_cast<int>(count);
}

int64_t seekMemory(void* opaque, int64_t offset, int whence)
{
    auto* input = static_cast<MemoryInput*>(opaque);
    if (whence & AVSEEK_SIZE)
        return static_cast<int64_t>(input->size);
    int64_t target = offset;
    if ((whence & ~AVSEEK_FORCE) == SEEK_CUR)
        target += static_cast<int64_t>(input->position);
    else if ((whence & ~AVSEEK_FORCE) == SEEK_END)
        target += static_cast<int64_t>(input->size);
    if (target < 0 || target > static_cast<int64_t>(input->size))
        return -1;
    input->position = static_cast<size_t>(target);
    return target;
}

// A small, quick preset: MPEG-4 Part 2 video and AAC in Matroska, or MP3
// alone, so that both the picture and the sound-only paths are fuzzed.
ASFormatDescription* newPreset(bool withVideo)
{
    ASVideoDescription video;
    video.setCodecID(ASCodecIDMPEG4);
    video.setWidth(96);
    video.setHeight(64);
    video.setTimeBaseNum(1);
    video.setTimeBaseDen(10);
    ASAudioDescription audio;
    audio.setCodecID(withVideo ? ASCodecIDAAC : ASCodecIDMP3);
    audio.setSampleRate(withVideo ? 48000 : 44100);
    audio.setChannel(2);
    return new ASFormatDescription(withVideo ? &video : nullptr, &audio, withVideo ? ASFormatIDMKV : ASFormatIDMP3);
}

class Completion : public ASTranscodingTaskDelegate {
public:
    void taskStart() override {}
    void taskProcessAtPercent(float) override {}
    void taskProcessPaused() override {}
    void taskCompleteWithResultCode(ASTranscodingCompleteResult) override {}
};

std::string outputStem;

} // namespace

// The scratch output lives beside the fuzzer, in the build tree.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    std::string folder = ".";
    if (*argc > 0) {
        const std::string program = (*argv)[0];
        const size_t slash = program.rfind('/');
        if (slash != std::string::npos)
            folder = program.substr(0, slash);
    }
    av_log_set_level(AV_LOG_QUIET);
    // The engine's own diagnostic lines would drown the fuzzer's.
    if (!std::getenv("QUENRA_FUZZ_VERBOSE"))
        ASLog::setStreamsEnabled(false);
    outputStem = folder + "/conversion-fuzz-output-" + std::to_string(getpid());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MemoryInput input{ data, size, 0 };
    const int bufferSize = 4096;
    auto* buffer = static_cast<uint8_t*>(av_malloc(bufferSize));
    AVIOContext* io = avio_alloc_context(buffer, bufferSize, 0, &input, readMemory, nullptr, seekMemory);
    if (!io) {
        av_free(buffer);
        return 0;
    }
    auto* source = new ASDemuxerSource(new ASFileIOSource(io, "fuzz-input"));
    if (source->openIOSource(true) >= 0) {
        const bool withVideo = size % 2 == 0 && source->hasVideoStream();
        ASFormatDescription* preset = newPreset(withVideo);
        if (ASTranscodingTask::checkTranscodeEnable(source, preset)) {
            const std::string output = outputStem + (withVideo ? ".mkv" : ".mp3");
            auto* destination = new ASTranscodingDestination(output.c_str(), preset, source);
            auto* task = new ASTranscodingTask(source, destination);
            Completion completion;
            task->setDelegate(&completion);
            task->setConvertStartTime(0);
            if (task->startTranscoding() == 0)
                task->waitUntilExit();
            task->release();
            std::remove(output.c_str());
        }
        preset->release();
    }
    source->release();
    av_freep(&io->buffer);
    avio_context_free(&io);
    return 0;
}
