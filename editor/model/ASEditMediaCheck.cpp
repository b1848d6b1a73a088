/*
 * Checks a file before it is used as a watermark picture or a subtitle source. Each check answers
 * with a short phrase such as "holds no picture", or with an empty string when the file is fit.
 * Every check opens the file through FFmpeg with only the file protocol allowed. The picture check
 * bounds the size, first from the image header and then from the stream, and decodes one picture.
 * The subtitle check finds the requested stream and requires a decodable text format.
 */
#include "ASEditMediaCheck.h"

#include <QFile>
#include <QImageReader>
#include <QSize>

#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
}

#include "ASFFmpegPointers.h"
#include "ASLocalPath.h"

namespace {

struct InputCloser {
    // unique_ptr calls this only for a non-null context.
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
using InputPtr = std::unique_ptr<AVFormatContext, InputCloser>;

QString errorText(int error)
{
    char text[64] = {};
    av_strerror(error, text, sizeof text);
    return QString::fromUtf8(text);
}

// Opens `path` as the filters do, local files only, and reads its stream
// information. Null with the reason when that fails.
InputPtr openLocal(const QString& path, QString* problem)
{
    AVDictionary* options = nullptr;
    // With only the file protocol allowed, a path cannot make FFmpeg open a network or any other
    // protocol.
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    AVFormatContext* context = nullptr;
    const QByteArray name = QFile::encodeName(ASLocalPath::ffmpegName(path));
    int result = avformat_open_input(&context, name.constData(), nullptr, &options);
    // The dictionary is freed whether or not the open succeeded.
    av_dict_free(&options);
    InputPtr input(context);
    if (result >= 0)
        result = avformat_find_stream_info(context, nullptr);
    if (result < 0) {
        *problem = QStringLiteral("cannot be read (%1)").arg(errorText(result));
        return nullptr;
    }
    return input;
}

// Decodes the first picture of stream `index`; the FFmpeg error when none
// comes.
int decodeFirstPicture(AVFormatContext* input, int index, const AVCodec* decoder)
{
    AVCodecContextPtr context(avcodec_alloc_context3(decoder));
    AVPacketPtr packet(av_packet_alloc());
    AVFramePtr frame(av_frame_alloc());
    if (!context || !packet || !frame)
        return AVERROR(ENOMEM);
    int result = avcodec_parameters_to_context(context.get(), input->streams[index]->codecpar);
    if (result >= 0)
        result = avcodec_open2(context.get(), decoder, nullptr);
    // Reads packets until one picture comes out: packets of other streams are skipped, and at the
    // end of input a null packet flushes the decoder.
    while (result >= 0) {
        result = av_read_frame(input, packet.get());
        const bool ours = result >= 0 && packet->stream_index == index;
        if (ours)
            result = avcodec_send_packet(context.get(), packet.get());
        else if (result < 0)
            result = avcodec_send_packet(context.get(), nullptr);
        av_packet_unref(packet.get());
        if (result < 0)
            break;
        result = avcodec_receive_frame(context.get(), frame.get());
        if (result >= 0)
            return 0;
        // EAGAIN only means the decoder needs more input, so reading continues.
        if (result == AVERROR(EAGAIN))
            result = 0;
    }
    // Draining without a picture ends in EOF, which is reported as invalid data so that the caller
    // sees a failure.
    return result == AVERROR_EOF ? AVERROR_INVALIDDATA : result;
}

QString tooLarge(const QSize& size)
{
    // Empty when both sides are within kMaxPictureSide, which includes the unknown −1×−1 size
    // QImageReader gives for an unreadable header.
    if (size.width() <= ASEditMediaCheck::kMaxPictureSide && size.height() <= ASEditMediaCheck::kMaxPictureSide)
        return QString();
    return QStringLiteral("is %1x%2 pixels, more than the %3x%3 a watermark may have")
        .arg(size.width()).arg(size.height()).arg(ASEditMediaCheck::kMaxPictureSide);
}

} // namespace

QString ASEditMediaCheck::pictureProblem(const QString& path)
{
    // The header tells the size even where FFmpeg gives up before it.
    QString problem = tooLarge(QImageReader(path).size());
    if (!problem.isEmpty())
        return problem;
    InputPtr input = openLocal(path, &problem);
    if (!input)
        return problem;
    const AVCodec* decoder = nullptr;
    const int index = av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (index < 0 || !decoder)
        return QStringLiteral("holds no picture");
    const AVCodecParameters* parameters = input->streams[index]->codecpar;
    // The stream's own size is checked too, for files whose header QImageReader could not read.
    problem = tooLarge(QSize(parameters->width, parameters->height));
    if (!problem.isEmpty())
        return problem;
    const int decoded = decodeFirstPicture(input.get(), index, decoder);
    if (decoded < 0)
        return QStringLiteral("cannot be decoded (%1)").arg(errorText(decoded));
    return QString();
}

QString ASEditMediaCheck::subtitleProblem(const QString& path, int stream)
{
    QString problem;
    InputPtr input = openLocal(path, &problem);
    if (!input)
        return problem;
    int index = -1;
    // A negative stream lets FFmpeg pick the best subtitle stream. Otherwise stream counts
    // subtitle streams only, from 0: with video, audio, subtitle, subtitle, stream 1 is index 3.
    if (stream < 0) {
        index = av_find_best_stream(input.get(), AVMEDIA_TYPE_SUBTITLE, -1, -1, nullptr, 0);
    } else {
        for (unsigned i = 0, ordinal = 0; i < input->nb_streams && index < 0; ++i) {
            if (input->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_SUBTITLE && int(ordinal++) == stream)
                index = int(i);
        }
    }
    if (index < 0)
        return stream < 0 ? QStringLiteral("holds no subtitles")
                          : QStringLiteral("has no subtitle stream %1").arg(stream + 1);
    const AVCodecDescriptor* descriptor = avcodec_descriptor_get(input->streams[index]->codecpar->codec_id);
    if (!avcodec_find_decoder(input->streams[index]->codecpar->codec_id) || !descriptor)
        return QStringLiteral("holds subtitles of a kind that cannot be decoded");
    if (!(descriptor->props & AV_CODEC_PROP_TEXT_SUB))
        return QStringLiteral("holds picture subtitles; only text subtitles can be burnt in");
    return QString();
}

int ASEditMediaCheck::subtitleStreams(const QString& path)
{
    QString problem;
    InputPtr input = openLocal(path, &problem);
    // −1 means the file could not be opened; 0 means it opened but has no subtitle streams.
    if (!input)
        return -1;
    int count = 0;
    for (unsigned i = 0; i < input->nb_streams; ++i)
        count += input->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_SUBTITLE ? 1 : 0;
    return count;
}
