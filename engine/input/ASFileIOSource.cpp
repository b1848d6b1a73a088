/*
 * Opens an input through FFmpeg's demuxer, either a named local file or a caller-supplied
 * AVIOContext, and answers stream, metadata and timing questions about it. openIOSource() must run
 * first: it builds the format context, probes the streams and picks the best audio, video and
 * subtitle streams together with their decoders. getPacketAtIndex() reads packets for one stream
 * and parks packets of other streams for their own readers, while seekTo() drops that parked queue
 * and queues a seek marker instead. Most methods take m_demuxLock, since decoders on several
 * threads share the one format context.
 */
#include "ASFileIOSource.h"

#include "ASFFmpegLog.h"
#include "ASLog.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "ASFFmpegPointers.h"
#include "ASLocalFile.h"
#include "ASMetadata.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/mathematics.h>
}

static_assert(ASFileIOSource::kNotRegularFile == AVERROR(EINVAL), "FFmpeg's text for it: Invalid argument");

// Frees the context together with the streams and I/O it opened; with AVFMT_FLAG_CUSTOM_IO set,
// the caller's AVIOContext is left open.
void ASFileIOSource::FormatContextCloser::operator()(AVFormatContext* context) const
{
    avformat_close_input(&context);
}

ASFileIOSource::ASFileIOSource(const char* path)
{
    // Installed before anything else so that FFmpeg's messages from opening onward reach the
    // engine's log.
    ASFFmpegLog::install();
    // The path is copied with truncation to the buffer's size; a null path leaves the buffer as it
    // was initialised.
    if (path)
        snprintf(m_sourceUrl, sizeof(m_sourceUrl), "%s", path);
}

// The name only labels the input here: openInput() passes it to FFmpeg unprefixed, but all data is
// read through io.
ASFileIOSource::ASFileIOSource(AVIOContext* io, const char* name)
    : ASFileIOSource(name)
{
    m_customIO = io;
}

ASFileIOSource::~ASFileIOSource()
{
    // The metadata borrows the input's chapters, so it goes first.
    clearAllStreamPacketVector();
    if (m_metadata)
        m_metadata->release();
    m_formatContext.reset();
}

int ASFileIOSource::openIOSource(bool)
{
    ASCriticalSectionLocker locker(m_demuxLock);
    // Reopening discards everything from a previous open (parked packets, metadata, the format
    // context, the stream counts and the rewind position), so nothing stale reaches the new input.
    clearAllStreamPacketVector();
    if (m_metadata) {
        m_metadata->release();
        m_metadata = nullptr;
    }
    m_formatContext.reset();
    m_streamsCounted = false;
    m_hasReadPacket = false;
    m_firstPacketPosition = -1;
    m_videoStreamCount = m_audioStreamCount = m_subtitleStreamCount = 0;
    AVFormatContext* context = nullptr;
    // Without custom I/O, a path naming something other than a regular file is refused with
    // kNotRegularFile before FFmpeg sees it. When avformat_open_input fails it has already freed
    // the context and nulled it, so nothing is stored.
    int result = !m_customIO && ASLocalFile::isOtherThanFile(m_sourceUrl) ? kNotRegularFile : openInput(&context);
    if (result < 0) {
        ASLog::output("input", this, "open input Error123\n");
        fflush(stdout);
        return result;
    }
    m_formatContext.reset(context);
    // A failed probe is logged, but streams are still chosen from whatever was found, and the
    // negative result goes back to the caller.
    result = avformat_find_stream_info(context, nullptr);
    if (result < 0) {
        ASLog::output("input", this, "find stream Error\n");
        fflush(stdout);
    }
    chooseCurrentStreams();
    return result;
}

// A name FFmpeg opens by itself may be a protocol ("pipe:0", "http:...") or
// carry one ("file:x.mp4" opens "x.mp4"); with the "file:" prefix it is
// always the file of exactly that name. The whitelist keeps demuxers that
// open further resources (playlists, references) to local files as well.
int ASFileIOSource::openInput(AVFormatContext** context) const
{
    *context = avformat_alloc_context();
    if (!*context)
        return AVERROR(ENOMEM);
    // Marking the context as custom I/O keeps avformat_close_input from closing the caller's
    // AVIOContext.
    if (m_customIO) {
        (*context)->pb = m_customIO;
        (*context)->flags |= AVFMT_FLAG_CUSTOM_IO;
    }
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    char url[kMaxPathLength + 8];
    // For example "clip.mp4" becomes "file:clip.mp4"; with custom I/O the name goes through
    // unchanged.
    snprintf(url, sizeof(url), "%s%s", m_customIO ? "" : "file:", m_sourceUrl);
    const int result = avformat_open_input(context, url, nullptr, &options);
    // avformat_open_input leaves the options it did not consume in the dictionary, so the
    // dictionary is freed after the call whatever its result.
    av_dict_free(&options);
    return result;
}

void ASFileIOSource::chooseCurrentStreams()
{
    AVFormatContext* context = m_formatContext.get();
    const AVCodec* decoder = nullptr;
    // av_find_best_stream returns a negative error when no stream of that kind exists.
    // streamIndexOrNone maps that to -1, which is stored through the unsigned parameter, and the
    // decoder is kept only for a real stream. No related stream is passed, so each of the three
    // choices is made independently.
    int index = av_find_best_stream(context, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    m_audioDecoder = streamIndexOrNone(index) >= 0 ? decoder : nullptr;
    ASIOSource::setCurrentAudioStream(static_cast<unsigned>(streamIndexOrNone(index)));

    decoder = nullptr;
    index = av_find_best_stream(context, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    m_videoDecoder = streamIndexOrNone(index) >= 0 ? decoder : nullptr;
    ASIOSource::setCurrentVideoStream(static_cast<unsigned>(streamIndexOrNone(index)));

    decoder = nullptr;
    index = av_find_best_stream(context, AVMEDIA_TYPE_SUBTITLE, -1, -1, &decoder, 0);
    m_subtitleDecoder = streamIndexOrNone(index) >= 0 ? decoder : nullptr;
    ASIOSource::setCurrentSubtitleStream(static_cast<unsigned>(streamIndexOrNone(index)));
}

// The bounds check behind every stream accessor: -1 for a negative index, an index at or past
// nb_streams, or no open input.
int ASFileIOSource::streamIndexOrNone(int index) const
{
    const AVFormatContext* context = m_formatContext.get();
    if (!context || index < 0 || static_cast<unsigned>(index) >= context->nb_streams)
        return -1;
    return index;
}

const AVPacket* ASFileIOSource::getPacketAtIndex(unsigned stream)
{
    ASCriticalSectionLocker locker(m_demuxLock);
    // Another decoder may have parked a packet of this stream (or a seek may
    // have queued the marker) while we waited for the lock; reading on would
    // hand out a later packet first.
    if (const AVPacket* queued = takeQueuedPacketAtIndex(stream))
        return queued;
    AVFormatContext* context = m_formatContext.get();
    if (!context)
        return nullptr;
    // Reads until a packet of the wanted stream arrives, parking packets of other streams for
    // their readers so none is lost. End of input or a read error returns null with nothing
    // parked.
    for (;;) {
        AVPacket* packet = av_packet_alloc();
        if (!packet)
            return nullptr;
        if (av_read_frame(context, packet) < 0) {
            av_packet_free(&packet);
            return nullptr;
        }
        // The byte position of the very first packet read is kept for rewind(); FFmpeg reports -1
        // when that position is unknown.
        if (!m_hasReadPacket) {
            m_hasReadPacket = true;
            m_firstPacketPosition = packet->pos;
        }
        if (static_cast<unsigned>(packet->stream_index) == stream)
            return packet;
        attachPacketAtIndex(static_cast<unsigned>(packet->stream_index), packet);
    }
}

AVCodecParameters* ASFileIOSource::currentParameters(int stream) const
{
    if (streamIndexOrNone(stream) < 0)
        return nullptr;
    // Borrowed from the open format context; valid until the next openIOSource() or destruction.
    return m_formatContext->streams[stream]->codecpar;
}

AVCodecParameters* ASFileIOSource::getVideoCodecParameters()
{
    ASCriticalSectionLocker locker(m_demuxLock);
    return currentParameters(getCurrentVideoStream());
}

AVCodecParameters* ASFileIOSource::getAudioCodecParameters()
{
    ASCriticalSectionLocker locker(m_demuxLock);
    return currentParameters(getCurrentAudioStream());
}

AVCodecParameters* ASFileIOSource::getSubtitleCodecParameters()
{
    ASCriticalSectionLocker locker(m_demuxLock);
    return currentParameters(getCurrentSubtitleStream());
}

// Builds a decoder context for the stream from its stored parameters, owned by the caller. Returns
// null when the stream is invalid, no decoder was found, or allocation or copying fails. Only the
// subtitle getter asks for a missing decoder to be logged.
AVCodecContext* ASFileIOSource::newDecoderContext(const AVCodec* decoder, int stream, bool reportMissingDecoder) const
{
    const AVCodecParameters* parameters = currentParameters(stream);
    if (!parameters)
        return nullptr;
    const char* typeName = av_get_media_type_string(parameters->codec_type);
    if (!typeName)
        typeName = "unknown";
    if (!decoder) {
        if (reportMissingDecoder)
            ASLog::error("input", this, "Failed to find %s codec\n", typeName);
        return nullptr;
    }
    AVCodecContext* context = avcodec_alloc_context3(decoder);
    if (!context) {
        ASLog::error("input", this, "Failed to allocate the %s codec context\n", typeName);
        return nullptr;
    }
    if (avcodec_parameters_to_context(context, parameters) < 0) {
        ASLog::error("input", this, "Failed to copy %s codec parameters to decoder context\n", typeName);
        avcodec_free_context(&context);
        return nullptr;
    }
    // Decoders that convert timestamps themselves (text subtitles, some
    // audio) need to know the unit of the packets they get.
    context->pkt_timebase = m_formatContext->streams[stream]->time_base;
    return context;
}

AVCodecContext* ASFileIOSource::getVideoCodecContext()
{
    ASCriticalSectionLocker locker(m_demuxLock);
    // Each call returns a fresh context; the lock keeps the stream index and decoder consistent
    // with a concurrent setCurrentVideoStream().
    return newDecoderContext(m_videoDecoder, getCurrentVideoStream(), false);
}

AVCodecContext* ASFileIOSource::getAudioCodecContext()
{
    ASCriticalSectionLocker locker(m_demuxLock);
    return newDecoderContext(m_audioDecoder, getCurrentAudioStream(), false);
}

AVCodecContext* ASFileIOSource::getSubtitleCodecContext()
{
    ASCriticalSectionLocker locker(m_demuxLock);
    return newDecoderContext(m_subtitleDecoder, getCurrentSubtitleStream(), true);
}

AVCodecParameters* ASFileIOSource::codecParametersAtIndex(unsigned stream)
{
    ASCriticalSectionLocker locker(m_demuxLock);
    return currentParameters(static_cast<int>(stream));
}

bool ASFileIOSource::streamHasDecodeEnd(unsigned stream)
{
    // An index past the stream count counts as ended. The current audio and video streams report
    // their end flags, and the current subtitle stream ends once the demuxer's I/O has hit end of
    // file. Any other stream never ends.
    if (stream >= getNumberOfStream())
        return true;
    const int index = static_cast<int>(stream);
    if (index == getCurrentAudioStream())
        return audioEnded.load();
    if (index == getCurrentVideoStream())
        return videoEnded.load();
    if (index == getCurrentSubtitleStream()) {
        ASCriticalSectionLocker locker(m_demuxLock);
        AVIOContext* io = m_formatContext ? m_formatContext->pb : nullptr;
        return io && avio_feof(io);
    }
    return false;
}

// Streams of another codec than the one first chosen need their own decoder,
// or the context would be built for the wrong codec.
static const AVCodec* decoderFor(const AVCodecParameters* parameters)
{
    return parameters ? avcodec_find_decoder(parameters->codec_id) : nullptr;
}

void ASFileIOSource::setCurrentVideoStream(unsigned stream)
{
    ASCriticalSectionLocker locker(m_demuxLock);
    // An out-of-range index selects no stream (-1), and the decoder then becomes null.
    const int index = streamIndexOrNone(static_cast<int>(stream));
    ASIOSource::setCurrentVideoStream(static_cast<unsigned>(index));
    m_videoDecoder = decoderFor(currentParameters(index));
}

void ASFileIOSource::setCurrentAudioStream(unsigned stream)
{
    ASCriticalSectionLocker locker(m_demuxLock);
    const int index = streamIndexOrNone(static_cast<int>(stream));
    ASIOSource::setCurrentAudioStream(static_cast<unsigned>(index));
    m_audioDecoder = decoderFor(currentParameters(index));
}

void ASFileIOSource::setCurrentSubtitleStream(unsigned stream)
{
    ASCriticalSectionLocker locker(m_demuxLock);
    const int index = streamIndexOrNone(static_cast<int>(stream));
    ASIOSource::setCurrentSubtitleStream(static_cast<unsigned>(index));
    m_subtitleDecoder = decoderFor(currentParameters(index));
}

bool ASFileIOSource::seekTo(int64_t time)
{
    ASCriticalSectionLocker locker(m_demuxLock);
    AVFormatContext* context = m_formatContext.get();
    if (!context)
        return false;
    // The seek is aimed at the current video stream. When there is none, or it only carries a
    // cover picture, the audio stream is used instead; with neither, the seek is refused.
    int stream = streamIndexOrNone(getCurrentVideoStream());
    if (stream < 0 || (context->streams[stream]->disposition & AV_DISPOSITION_ATTACHED_PIC))
        stream = streamIndexOrNone(getCurrentAudioStream());
    if (stream < 0)
        return false;
    const AVStream* reference = context->streams[stream];
    if (reference->time_base.num <= 0 || reference->time_base.den <= 0)
        return false;
    // time x den / num / 1000000, truncated, without overflowing on long inputs.
    int64_t target = av_rescale_rnd(time, reference->time_base.den,
                                    static_cast<int64_t>(reference->time_base.num) * 1000000, AV_ROUND_ZERO);
    // time is in microseconds. For example 2,000,000 with a 1/90000 time base gives 2,000,000 ×
    // 90000 / 1,000,000 = 180,000 ticks. The stream's start time is added because container
    // timestamps count from it.
    if (reference->start_time != AV_NOPTS_VALUE)
        target += reference->start_time;
    // AVSEEK_FLAG_BACKWARD lands at or before the target. If FFmpeg cannot seek, rewind() still
    // allows a return to time 0.
    if (av_seek_frame(context, stream, target, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_FRAME) < 0 && !rewind(time))
        return false;
    // Parked packets belong to the old position, so they are dropped before the seek marker is
    // queued for the decoders. The end flags are cleared so that reading resumes.
    clearAllStreamPacketVector();
    attachSeekPacket();
    videoEnded = false;
    audioEnded = false;
    return true;
}

bool ASFileIOSource::rewind(int64_t time)
{
    // Inputs without timestamps (raw elementary streams) cannot seek by
    // time, but going back to the start is always possible: by the byte
    // position of the first packet, or not at all when nothing was read.
    if (time != 0)
        return false;
    // When nothing has been read yet, the input is still at its start, so there is nothing to do.
    if (!m_hasReadPacket)
        return true;
    if (m_firstPacketPosition < 0)
        return false;
    // With AVSEEK_FLAG_BYTE and stream -1, the position is taken as a byte offset into the input.
    return av_seek_frame(m_formatContext.get(), -1, m_firstPacketPosition, AVSEEK_FLAG_BYTE) >= 0;
}

namespace {

struct DecoderCloser {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};

// Checks a cover picture by decoding it once on a single thread. The null packet then drains the
// decoder, so a frame comes out even from decoders that hold one back. It needs a known decoder
// and attached picture data, and succeeds only for a frame with positive width and height.
bool pictureDecodes(const AVStream* stream)
{
    const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!decoder || !stream->attached_pic.data)
        return false;
    std::unique_ptr<AVCodecContext, DecoderCloser> context(avcodec_alloc_context3(decoder));
    AVFramePtr frame(av_frame_alloc());
    if (!context || !frame || avcodec_parameters_to_context(context.get(), stream->codecpar) < 0)
        return false;
    context->thread_count = 1;
    if (avcodec_open2(context.get(), decoder, nullptr) < 0)
        return false;
    if (avcodec_send_packet(context.get(), &stream->attached_pic) < 0)
        return false;
    avcodec_send_packet(context.get(), nullptr);
    return avcodec_receive_frame(context.get(), frame.get()) == 0 && frame->width > 0 && frame->height > 0;
}

} // namespace

ASMetadata* ASFileIOSource::metaData()
{
    ASCriticalSectionLocker locker(m_demuxLock);
    AVFormatContext* context = m_formatContext.get();
    // Built once per open and then returned from the cache; null while no input is open. This
    // object keeps the reference and releases it on reopening or destruction.
    if (m_metadata || !context)
        return m_metadata;
    m_metadata = new ASMetadata(context->metadata);
    // A damaged picture would be copied into every output as it is.
    const AVStream* cover = nullptr;
    // When several covers decode, the last one in stream order is kept.
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        if ((context->streams[i]->disposition & AV_DISPOSITION_ATTACHED_PIC) && pictureDecodes(context->streams[i]))
            cover = context->streams[i];
    }
    if (cover)
        m_metadata->setMetaPacket(&cover->attached_pic);
    m_metadata->setNumChapter(static_cast<int>(context->nb_chapters));
    m_metadata->setChapters(context->chapters);
    return m_metadata;
}

int64_t ASFileIOSource::getFileDuration()
{
    // The demuxer's duration in AV_TIME_BASE units (microseconds), which may be AV_NOPTS_VALUE
    // when unknown; 0 without an input.
    return m_formatContext ? m_formatContext->duration : 0;
}

const AVRational* ASFileIOSource::getTimeBase(unsigned stream)
{
    ASCriticalSectionLocker locker(m_demuxLock);
    const int index = streamIndexOrNone(static_cast<int>(stream));
    // The pointer refers into the open format context and is invalid once the input is reopened or
    // destroyed.
    return index < 0 ? nullptr : &m_formatContext->streams[index]->time_base;
}

int64_t ASFileIOSource::getStreamStartTime(unsigned stream)
{
    ASCriticalSectionLocker locker(m_demuxLock);
    const int index = streamIndexOrNone(static_cast<int>(stream));
    // Returns the stored start time, which may be AV_NOPTS_VALUE; 0 only for an invalid index.
    return index < 0 ? 0 : m_formatContext->streams[index]->start_time;
}

int ASFileIOSource::getVideoFrameRateNum()
{
    ASCriticalSectionLocker locker(m_demuxLock);
    const int index = streamIndexOrNone(getCurrentVideoStream());
    // r_frame_rate is the stream's base frame rate; 0 is returned when there is no video stream.
    return index < 0 ? 0 : m_formatContext->streams[index]->r_frame_rate.num;
}

int ASFileIOSource::getVideoFrameRateDen()
{
    ASCriticalSectionLocker locker(m_demuxLock);
    const int index = streamIndexOrNone(getCurrentVideoStream());
    return index < 0 ? 0 : m_formatContext->streams[index]->r_frame_rate.den;
}

const char* ASFileIOSource::sourceName() const
{
    // Returns the part after the last backslash, or null when the URL holds no backslash.
    const char* separator = strrchr(m_sourceUrl, '\\');
    return separator ? separator + 1 : nullptr;
}

const char* ASFileIOSource::getStreamLanguage(unsigned stream)
{
    ASCriticalSectionLocker locker(m_demuxLock);
    const int index = streamIndexOrNone(static_cast<int>(stream));
    if (index < 0)
        return nullptr;
    const AVDictionaryEntry* entry =
        av_dict_get(m_formatContext->streams[index]->metadata, "language", nullptr, AV_DICT_IGNORE_SUFFIX);
    return entry ? entry->value : nullptr;
}

unsigned ASFileIOSource::getNumberOfStream()
{
    ASCriticalSectionLocker locker(m_demuxLock);
    return m_formatContext ? m_formatContext->nb_streams : 0;
}

void ASFileIOSource::countStreams()
{
    ASCriticalSectionLocker locker(m_demuxLock);
    // Counted lazily, once per open; openIOSource() zeroes the counts and clears the flag.
    if (m_streamsCounted || !m_formatContext)
        return;
    for (unsigned i = 0; i < m_formatContext->nb_streams; ++i) {
        switch (m_formatContext->streams[i]->codecpar->codec_type) {
        case AVMEDIA_TYPE_VIDEO: ++m_videoStreamCount; break;
        case AVMEDIA_TYPE_AUDIO: ++m_audioStreamCount; break;
        case AVMEDIA_TYPE_SUBTITLE: ++m_subtitleStreamCount; break;
        default: break;
        }
    }
    m_streamsCounted = true;
}

unsigned ASFileIOSource::getNumberOfAudioStream()
{
    countStreams();
    return m_audioStreamCount;
}

unsigned ASFileIOSource::getNumberOfVideoStream()
{
    countStreams();
    return m_videoStreamCount;
}

unsigned ASFileIOSource::getNumberOfSubpicStream()
{
    countStreams();
    return m_subtitleStreamCount;
}

// Turns a container index into its position among streams of the same type. With streams video,
// audio, audio, subtitle, stream 2 is audio ordinal 1. An invalid index gives 0.
unsigned ASFileIOSource::ordinalOf(unsigned stream, int mediaType) const
{
    ASCriticalSectionLocker locker(m_demuxLock);
    const AVFormatContext* context = m_formatContext.get();
    if (!context || stream >= context->nb_streams)
        return 0;
    unsigned ordinal = 0;
    for (unsigned i = 0; i < stream; ++i) {
        if (context->streams[i]->codecpar->codec_type == mediaType)
            ++ordinal;
    }
    return ordinal;
}

// The inverse mapping: audio ordinal 1 in that same layout is stream 2. An ordinal with no
// matching stream gives 0, the same answer as the first stream.
unsigned ASFileIOSource::indexOfOrdinal(unsigned ordinal, int mediaType) const
{
    ASCriticalSectionLocker locker(m_demuxLock);
    const AVFormatContext* context = m_formatContext.get();
    if (!context || ordinal >= context->nb_streams)
        return 0;
    unsigned seen = 0;
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        if (context->streams[i]->codecpar->codec_type != mediaType)
            continue;
        if (seen == ordinal)
            return i;
        ++seen;
    }
    return 0;
}

unsigned ASFileIOSource::convertVideoStreamIndexToAll(unsigned ordinal)
{
    return indexOfOrdinal(ordinal, AVMEDIA_TYPE_VIDEO);
}

unsigned ASFileIOSource::convertAudioStreamIndexToAll(unsigned ordinal)
{
    return indexOfOrdinal(ordinal, AVMEDIA_TYPE_AUDIO);
}

unsigned ASFileIOSource::convertSubStreamIndexToAll(unsigned ordinal)
{
    return indexOfOrdinal(ordinal, AVMEDIA_TYPE_SUBTITLE);
}

unsigned ASFileIOSource::convertAllIndexToVideoStream(unsigned stream) { return ordinalOf(stream, AVMEDIA_TYPE_VIDEO); }

unsigned ASFileIOSource::convertAllIndexToAudioStream(unsigned stream) { return ordinalOf(stream, AVMEDIA_TYPE_AUDIO); }

unsigned ASFileIOSource::convertAllIndexToSubStream(unsigned stream)
{
    return ordinalOf(stream, AVMEDIA_TYPE_SUBTITLE);
}

const char* ASFileIOSource::inputFormatName()
{
    return m_formatContext && m_formatContext->iformat ? m_formatContext->iformat->name : nullptr;
}

const char* ASFileIOSource::getStreamTag(unsigned stream, const char* key)
{
    ASCriticalSectionLocker locker(m_demuxLock);
    const int index = streamIndexOrNone(static_cast<int>(stream));
    if (index < 0 || !key)
        return nullptr;
    const AVDictionaryEntry* entry = av_dict_get(m_formatContext->streams[index]->metadata, key, nullptr, 0);
    // A tag with an empty value counts as absent.
    return entry && entry->value[0] ? entry->value : nullptr;
}

int ASFileIOSource::getStreamDisposition(unsigned stream)
{
    ASCriticalSectionLocker locker(m_demuxLock);
    const int index = streamIndexOrNone(static_cast<int>(stream));
    return index < 0 ? 0 : m_formatContext->streams[index]->disposition;
}

bool ASFileIOSource::hasSteadyFrameRate(unsigned stream)
{
    ASCriticalSectionLocker locker(m_demuxLock);
    const int index = streamIndexOrNone(static_cast<int>(stream));
    if (index < 0)
        return true;
    // A cover picture is no run of pictures at all.
    if (m_formatContext->streams[index]->disposition & AV_DISPOSITION_ATTACHED_PIC)
        return false;
    const AVRational average = m_formatContext->streams[index]->avg_frame_rate;
    const AVRational base = m_formatContext->streams[index]->r_frame_rate;
    // Unknown or invalid rates count as steady. Otherwise the average rate must lie within 1% of
    // the base rate: 29.97 against 30 is off by 0.1% and steady, while 25 against 30 is off by
    // about 17% and is not.
    if (average.num <= 0 || average.den <= 0 || base.num <= 0 || base.den <= 0)
        return true;
    return std::fabs(av_q2d(average) / av_q2d(base) - 1.0) <= 0.01;
}

ASVideoOrientation ASFileIOSource::getStreamOrientation(unsigned stream)
{
    ASCriticalSectionLocker locker(m_demuxLock);
    const int index = streamIndexOrNone(static_cast<int>(stream));
    if (index < 0)
        return ASVideoOrientation();
    const AVStream* avStream = m_formatContext->streams[index];
#if LIBAVCODEC_VERSION_INT >= AV_VERSION_INT(60, 31, 102)
    const AVPacketSideData* data = av_packet_side_data_get(avStream->codecpar->coded_side_data,
                                                           avStream->codecpar->nb_coded_side_data,
                                                           AV_PKT_DATA_DISPLAYMATRIX);
    const uint8_t* matrix = data && data->size >= 9 * sizeof(int32_t) ? data->data : nullptr;
#else
    size_t size = 0;
    const uint8_t* matrix = av_stream_get_side_data(avStream, AV_PKT_DATA_DISPLAYMATRIX, &size);
    if (size < 9 * sizeof(int32_t))
        matrix = nullptr;
#endif
    return ASVideoOrientation::fromDisplayMatrix(reinterpret_cast<const int32_t*>(matrix));
}
