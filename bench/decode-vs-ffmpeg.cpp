// Decodes a 1080p H.264 clip through ASDemuxerSource (directly and with the
// decode cache) and through "ffmpeg -i clip -f null -", and prints the
// wall-time ratios. Target: at most 1.05 for both.
//
// Usage: decode-vs-ffmpeg [seconds of clip, default 10 [runs, default 3]]

#include <QElapsedTimer>
#include <QStringList>

#include <algorithm>
#include <cstdio>

#include "ASAudioFrame.h"
#include "ASDemuxerSource.h"
#include "ASVideoFrame.h"

#include "BenchArguments.h"
#include "BenchClip.h"
#include "BenchMeasure.h"
#include "BenchReport.h"
#include "BenchWorkFolder.h"

namespace {

// One engine decode: elapsed seconds and the number of video and audio frames produced.
struct EngineRun {
    double seconds = 0;
    long videoFrames = 0;
    long audioFrames = 0;
};

// The conversion worker's pattern: alternate video and audio until both end.
EngineRun decodeWithEngine(const QString& clip, bool cache)
{
    EngineRun run;
    QElapsedTimer timer;
    // Timing starts before the open, so opening and probing count, as they do in ffmpeg's time.
    timer.start();
    ASDemuxerSource* source = new ASDemuxerSource(clip.toLocal8Bit().constData());
    // A nonzero result is a failed open and returns zero frames. main only notices this through
    // the last direct run's video count.
    if (source->openIOSource(true) != 0) {
        source->release();
        return run;
    }
    source->setDecodeCacheEnabled(cache);
    source->seekTo(0);
    bool videoDone = false, audioDone = false;
    // A null frame is not yet the end: decodeEnd decides whether that stream has finished, and
    // otherwise it is asked again next pass. Each frame is released at once, so only the decoding
    // work is timed.
    while (!(videoDone && audioDone)) {
        if (!videoDone) {
            if (ASVideoFrame* frame = source->nextVideo()) {
                ++run.videoFrames;
                frame->release();
            } else {
                videoDone = source->decodeEnd(ASMediaTypeVideo);
            }
        }
        if (!audioDone) {
            if (ASAudioFrame* frame = source->nextAudio()) {
                ++run.audioFrames;
                frame->release();
            } else {
                audioDone = source->decodeEnd(ASMediaTypeAudio);
            }
        }
    }
    source->release();
    run.seconds = timer.nsecsElapsed() / 1e9;
    return run;
}

double decodeWithFfmpeg(const QString& clip)
{
    const Measured run = measure({"ffmpeg", "-hide_banner", "-nostdin", "-loglevel", "error", "-y", "-i", clip, "-f",
                                  "null", "-"},
                                 BenchOutput::ErrorsShown);
    // -1 marks a failed ffmpeg run, and main stops on it.
    return run.ok ? run.seconds : -1;
}

}  // namespace

int main(int argc, char** argv)
{
    const BenchArguments arguments(argc, argv, {BenchArguments::Count, BenchArguments::Count});
    if (!arguments.understood())
        return arguments.usage("decode-vs-ffmpeg", "[seconds of clip, default 10 [runs, default 3]]");
    const int clipSeconds = arguments.count(0, 10, 1);
    const int runs = arguments.count(1, 3, 1);

    const BenchWorkFolder folder("decode-vs-ffmpeg", {});
    if (!folder.isValid())
        return 1;
    const QString clip = folder.filePath("clip-1080p.mp4");
    BenchClip input;
    input.fps = 30;
    input.seconds = clipSeconds;
    input.shortest = false;
    announce("Making a %d s 1080p H.264/AAC clip...\n", clipSeconds);
    if (!input.make(clip)) {
        fprintf(stderr, "ffmpeg could not make the clip.\n");
        return 1;
    }

    // Best of several runs each, interleaved, so that a busy moment of the
    // machine does not decide the result.
    double direct = 1e9, cached = 1e9, reference = 1e9;
    EngineRun last;
    for (int i = 0; i < runs; ++i) {
        const double ffmpegSeconds = decodeWithFfmpeg(clip);
        if (ffmpegSeconds < 0) {
            fprintf(stderr, "ffmpeg could not decode the clip.\n");
            return 1;
        }
        reference = std::min(reference, ffmpegSeconds);
        // Within a round the order is ffmpeg, then direct, then cached.
        last = decodeWithEngine(clip, false);
        direct = std::min(direct, last.seconds);
        const EngineRun withCache = decodeWithEngine(clip, true);
        cached = std::min(cached, withCache.seconds);
        // A mismatch is reported but does not stop the benchmark.
        if (withCache.videoFrames != last.videoFrames || withCache.audioFrames != last.audioFrames)
            fprintf(stderr, "Frame counts differ: %ld/%ld direct, %ld/%ld cached.\n", last.videoFrames,
                    last.audioFrames, withCache.videoFrames, withCache.audioFrames);
    }
    // Only the last direct run's counts are checked and printed.
    if (last.videoFrames == 0) {
        fprintf(stderr, "The engine decoded nothing.\n");
        return 1;
    }
    // The expected count is seconds times 30 because the clip was made at 30 fps.
    printf("frames: %ld video, %ld audio (expected %d video)\n", last.videoFrames, last.audioFrames,
           clipSeconds * 30);
    printf("ffmpeg -f null:         %.3f s\n", reference);
    // A ratio above 1 means the engine was slower than ffmpeg.
    printf("ASDemuxerSource direct: %.3f s  ratio %.3f\n", direct, direct / reference);
    printf("ASDemuxerSource cached: %.3f s  ratio %.3f\n", cached, cached / reference);
    printf("target: ratio <= 1.05\n");
    return 0;
}
