#include "ASMediaFileCheck.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstdio>

#include "ASFFmpegError.h"
#include "ASFFmpegLog.h"
#include "ASFFmpegPointers.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

namespace {

// Streams of one file end a little apart and a container's length is
// rounded; a file counts as cut off when its packets end earlier than its
// length by more than this, or by more than a tenth of a short file.
constexpr int64_t kMaxShortfall = 2 * int64_t(AV_TIME_BASE);

struct ReadResult {
    // 0, or why reading stopped before the end of the file.
    int error = 0;
    // The latest packet end, from the file's start, in AV_TIME_BASE units.
    int64_t end = 0;
    // The last packet came out shorter than the file said: the data ends inside it.
    bool lastPacketCut = false;
};

std::string seconds(int64_t time)
{
    char text[32];
    snprintf(text, sizeof text, "%.1f s", double(time) / AV_TIME_BASE);
    return text;
}

int fail(int error, std::string* problem, const std::string& text)
{
    if (problem)
        *problem = text;
    return error;
}

// Strictly the file of that name: "file:" keeps "pipe:0" or "http:..." from
// naming a protocol, the whitelist keeps playlists from reaching further.
int openFile(const char* path, AVInputContextPtr& context)
{
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    const std::string url = std::string("file:") + path;
    AVFormatContext* opened = nullptr;
    const int result = avformat_open_input(&opened, url.c_str(), nullptr, &options);
    av_dict_free(&options);
    context.reset(opened);
    return result;
}

bool hasAudioOrVideo(const AVFormatContext* context)
{
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVStream* stream = context->streams[i];
        if (stream->disposition & AV_DISPOSITION_ATTACHED_PIC)
            continue;
        const AVMediaType type = stream->codecpar->codec_type;
        if (type == AVMEDIA_TYPE_AUDIO || type == AVMEDIA_TYPE_VIDEO)
            return true;
    }
    return false;
}

ReadResult readAll(AVFormatContext* context)
{
    ReadResult result;
    AVPacketPtr packet(av_packet_alloc());
    if (!packet) {
        result.error = AVERROR(ENOMEM);
        return result;
    }
    const int64_t start = context->start_time == AV_NOPTS_VALUE ? 0 : context->start_time;
    int error = 0;
    while ((error = av_read_frame(context, packet.get())) >= 0) {
        const AVStream* stream = context->streams[packet->stream_index];
        const int64_t at = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
        if (at != AV_NOPTS_VALUE) {
            const int64_t end = at + std::max<int64_t>(packet->duration, 0);
            result.end = std::max(result.end, av_rescale_q(end, stream->time_base, AV_TIME_BASE_Q) - start);
        }
        result.lastPacketCut = packet->flags & AV_PKT_FLAG_CORRUPT;
        av_packet_unref(packet.get());
    }
    if (error != AVERROR_EOF)
        result.error = error;
    else if (context->pb && context->pb->error < 0)
        result.error = context->pb->error;
    return result;
}

} // namespace

int ASMediaFileCheck::check(const char* path, std::string* problem)
{
    ASFFmpegLog::install();
    AVInputContextPtr context;
    int error = openFile(path, context);
    if (error < 0)
        return fail(error, problem, "it cannot be opened as media (" + ASFFmpegError::errorText(error) + ")");
    error = avformat_find_stream_info(context.get(), nullptr);
    if (error < 0)
        return fail(error, problem, "its streams cannot be read (" + ASFFmpegError::errorText(error) + ")");
    if (!hasAudioOrVideo(context.get()))
        return fail(AVERROR_STREAM_NOT_FOUND, problem, "it holds no audio or video stream");

    const ReadResult read = readAll(context.get());
    const int64_t length = context->duration > 0 ? context->duration : 0;
    const std::string ofLength = length > 0 ? " of " + seconds(length) : std::string();
    if (read.error < 0) {
        return fail(read.error, problem,
                    "it breaks off after " + seconds(read.end) + ofLength + " (" + ASFFmpegError::errorText(read.error) + ")");
    }
    if (read.lastPacketCut)
        return fail(AVERROR_INVALIDDATA, problem, "it breaks off after " + seconds(read.end) + ofLength);
    // A length guessed from the bit rate promises nothing.
    const bool lengthIsKnown = length > 0 && context->duration_estimation_method != AVFMT_DURATION_FROM_BITRATE;
    if (lengthIsKnown && read.end < length - std::min(kMaxShortfall, length / 10))
        return fail(AVERROR_INVALIDDATA, problem, "its streams end at " + seconds(read.end) + ofLength);
    return 0;
}

QString ASMediaFileCheck::problem(const QString& path)
{
    std::string problem;
    if (check(QFile::encodeName(QDir::toNativeSeparators(path)).constData(), &problem) >= 0)
        return QString();
    return QString::fromStdString(problem);
}
