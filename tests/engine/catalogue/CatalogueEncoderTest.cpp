// Every shipped preset against this machine's FFmpeg: its codecs are ones
// its container carries, the encoder of its first candidates opens with the
// preset's own choices, and the container's muxer accepts the streams.

#include <gtest/gtest.h>

#include <QTemporaryDir>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
}

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ASAudioDescription.h"
#include "ASCodecMeta.h"
#include "ASFormatMeta.h"
#include "ASVideoDescription.h"
#include "CatalogueTestSupport.h"
#include "ShippedCatalogue.h"

using namespace cataloguetest;

// libx265 keeps some allocations of every encoder past its close; they are
// not ours to free. Read by LeakSanitizer in sanitizer builds, unused otherwise.
extern "C" const char* __lsan_default_suppressions() { return "leak:libx265.so\n"; }

namespace {

// avcodec_free_context takes the pointer's address, so it is given the deleter's own copy.
struct CodecContextFree {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
using CodecContext = std::unique_ptr<AVCodecContext, CodecContextFree>;

// avformat_free_context does not close the output file, so an opened pb is closed first. The check
// also covers the early returns in muxerAccepts made before avio_open.
struct OutputFree {
    void operator()(AVFormatContext* context) const
    {
        if (context->pb)
            avio_closep(&context->pb);
        avformat_free_context(context);
    }
};
using Output = std::unique_ptr<AVFormatContext, OutputFree>;

// Presets whose codec this FFmpeg build cannot encode say so with this text.
const char* const kMissingEncoderNote = "needs an AMR encoder";

// Returns null when this FFmpeg build has no encoder for the codec; the tests treat that as a
// missing encoder, not as a failure.
const AVCodec* encoderFor(ASCodecID codec)
{
    // XviD has no FFmpeg codec identifier of its own: it is the libxvid encoder.
    if (codec == ASCodecIDXVID)
        return avcodec_find_encoder_by_name("libxvid");
    // For example, a preset extension of "mp4" gives "x.mp4" below; the name only has to carry the
    // extension. The result is null when no muxer matches.
    return avcodec_find_encoder(static_cast<AVCodecID>(avCodecIDFromCodecID(codec)));
}

const AVOutputFormat* muxerFor(const ASFormatDescription* preset)
{
    const ASFormatID format = preset->getFormatID();
    if (format == ASFormatIDMPG || format == ASFormatIDDVD)
        return av_guess_format("dvd", nullptr, nullptr);
    return av_guess_format(nullptr, (std::string("x.") + preset->getExtension()).c_str(), nullptr);
}

// Walks an array that ends with the given terminator, such as AV_PIX_FMT_NONE for pixel formats or
// 0 for sample rates. A null array lists nothing.
template <class T>
bool lists(const T* values, T wanted, T end)
{
    for (; values && *values != end; ++values) {
        if (*values == wanted)
            return true;
    }
    return false;
}

// An encoder context set up the way a conversion of a 640x480 25 fps source
// would be: the preset's choices where it makes them, sane values elsewhere.
CodecContext videoEncoder(const AVCodec* codec, const ASVideoDescription* video, bool globalHeader)
{
    CodecContext context(avcodec_alloc_context3(codec));
    const bool cif = codec->id == AV_CODEC_ID_H263; // H.263 knows only its fixed sizes
    // A preset with no size gets 640x480, or 352x288 for H.263.
    context->width = video->getWidth() > 0 ? video->getWidth() : (cif ? 352 : 640);
    context->height = video->getHeight() > 0 ? video->getHeight() : (cif ? 288 : 480);
    // The preset's time base, for example 1001/30000, gives a frame rate of 30000/1001; with no
    // time base set it is 1/25, so 25 fps.
    context->time_base = video->timeBaseNum() > 0 ? AVRational{video->timeBaseNum(), video->timeBaseDen()} : AVRational{1, 25};
    context->framerate = av_inv_q(context->time_base);
    context->bit_rate = video->bitRate() > 0 ? video->bitRate() : 2000000;
    // YUV420P is used when the codec lists it or lists nothing; otherwise the codec's first listed
    // format is used.
    context->pix_fmt = codec->pix_fmts && !lists(codec->pix_fmts, AV_PIX_FMT_YUV420P, AV_PIX_FMT_NONE)
                           ? codec->pix_fmts[0]
                           : AV_PIX_FMT_YUV420P;
    context->sample_aspect_ratio = AVRational{1, 1};
    // Relaxes MJPEG's compliance check so it opens with the pixel format chosen above.
    if (codec->id == AV_CODEC_ID_MJPEG)
        context->strict_std_compliance = FF_COMPLIANCE_UNOFFICIAL;
    // Muxers that carry codec headers outside the stream need the encoder to put them in
    // extradata.
    if (globalHeader)
        context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // x265 reports to stderr on its own unless told not to.
    AVDictionary* options = nullptr;
    if (strcmp(codec->name, "libx265") == 0)
        av_dict_set(&options, "x265-params", "log-level=none", 0);
    // A failed open returns a null context, which callers report as "does not open". Options the
    // encoder did not take are freed either way.
    if (avcodec_open2(context.get(), codec, &options) < 0)
        context.reset();
    av_dict_free(&options);
    return context;
}

CodecContext audioEncoder(const AVCodec* codec, const ASAudioDescription* audio, bool globalHeader)
{
    CodecContext context(avcodec_alloc_context3(codec));
    // The codec's first listed sample format is used, and S16 when it lists none.
    context->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    int rate = audio->sampleRate();
    // A preset without a rate gets 48000 when the codec lists no rates or lists 48000; otherwise
    // it gets the codec's first listed rate.
    if (rate <= 0)
        rate = !codec->supported_samplerates || lists(codec->supported_samplerates, 48000, 0) ? 48000
                                                                                              : codec->supported_samplerates[0];
    context->sample_rate = rate;
    // The preset's layout mask is used only when it is positive, the preset has a layout list and
    // the selected entry is not automatic; every other case gets stereo.
    const uint64_t mask = audio->channelLayout() > 0 && audio->getChannelLayoutListMaxNum() > 0 &&
                                  !audio->getChannelLayoutListWith(audio->channelSelectIdx())->isAuto()
                              ? static_cast<uint64_t>(audio->channelLayout())
                              : AV_CH_LAYOUT_STEREO;
    av_channel_layout_from_mask(&context->ch_layout, mask);
    // MP2 picks its own rate from a fixed table, as conversions leave it.
    const bool ownRate = codec->id == AV_CODEC_ID_MP2;
    context->bit_rate = ownRate ? 0 : (audio->bitRate() > 0 ? audio->bitRate() : 128000);
    // Lets encoders that FFmpeg marks experimental open instead of being refused.
    context->strict_std_compliance = FF_COMPLIANCE_EXPERIMENTAL;
    // One tick per sample, for example 1/44100.
    context->time_base = AVRational{1, rate};
    if (globalHeader)
        context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(context.get(), codec, nullptr) < 0)
        context.reset();
    return context;
}

// Whether the muxer writes a header (and trailer) for these streams.
bool muxerAccepts(const AVOutputFormat* muxer, const std::string& path, const std::vector<const AVCodecContext*>& streams)
{
    AVFormatContext* raw = nullptr;
    // Every return after this point frees the context through Output, including the early ones.
    if (avformat_alloc_output_context2(&raw, muxer, nullptr, path.c_str()) < 0)
        return false;
    Output output(raw);
    for (const AVCodecContext* encoder : streams) {
        AVStream* stream = avformat_new_stream(output.get(), nullptr);
        if (!stream || avcodec_parameters_from_context(stream->codecpar, encoder) < 0)
            return false;
        // The muxer may change this time base when it writes the header.
        stream->time_base = encoder->time_base;
    }
    if (avio_open(&output->pb, path.c_str(), AVIO_FLAG_WRITE) < 0)
        return false;
    // Both a header and a trailer must be written, since some muxers only reject their streams
    // when finishing.
    return avformat_write_header(output.get(), nullptr) >= 0 && av_write_trailer(output.get()) >= 0;
}

class CatalogueEncoderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Everything below fatal is silenced while the suite runs. The catalogue is read once and
        // shared by all tests, and TearDownTestSuite restores the INFO level.
        av_log_set_level(AV_LOG_FATAL);
        shipped = new ShippedCatalogue();
    }
    static void TearDownTestSuite()
    {
        delete shipped;
        shipped = nullptr;
        av_log_set_level(AV_LOG_INFO);
    }

    std::string probePath(const ASFormatDescription* preset) const
    {
        // Each probe file takes the preset's extension, in a temporary folder that the fixture
        // removes.
        return folder.filePath(QString("probe.") + preset->getExtension()).toStdString();
    }

    static ShippedCatalogue* shipped;
    QTemporaryDir folder;
};

ShippedCatalogue* CatalogueEncoderTest::shipped = nullptr;

TEST_F(CatalogueEncoderTest, EveryCandidateIsOneItsContainerCarries)
{
    ASSERT_TRUE(shipped->read);
    // Checks every candidate, not only the first, against the codecs the container's metadata
    // lists.
    shipped->forEachPreset([](const QList<int>& path, int index, const ASFormatDescription* preset) {
        Ref<ASFormatMeta> format(ASFormatMeta::formatMetaFromID(preset->getFormatID()));
        for (int i = 0; i < preset->getMaxSupportVideoNum(); ++i) {
            const ASCodecID codec = preset->getVideoDesWith(i)->codecID();
            EXPECT_NE(format->videoCodec(codec), nullptr)
                << presetLabel(path, index, preset) << ": " << format->name() << " does not carry "
                << ASCodecMeta::codecIdToString(codec);
        }
        for (int i = 0; i < preset->getMaxSupportAudioNum(); ++i) {
            const ASCodecID codec = preset->getAudioDesWith(i)->codecID();
            EXPECT_NE(format->audioCodec(codec), nullptr)
                << presetLabel(path, index, preset) << ": " << format->name() << " does not carry "
                << ASCodecMeta::codecIdToString(codec);
        }
    });
}

// The first candidates are what a user gets without touching the settings.
TEST_F(CatalogueEncoderTest, FirstCandidatesEncodeAndMux)
{
    ASSERT_TRUE(shipped->read);
    int checked = 0;
    shipped->forEachPreset([&](const QList<int>& path, int index, const ASFormatDescription* preset) {
        const std::string label = presetLabel(path, index, preset);
        const AVOutputFormat* muxer = muxerFor(preset);
        // The muxer is null for DPG, so its flags are read only when it exists.
        const bool globalHeader = muxer && (muxer->flags & AVFMT_GLOBALHEADER);
        std::vector<CodecContext> opened;
        bool missingEncoder = false;
        if (const ASVideoDescription* video = preset->getVideoDes()) {
            const AVCodec* codec = encoderFor(video->codecID());
            missingEncoder |= codec == nullptr;
            if (codec) {
                // Each opened context is kept to the end, so the muxer can be given every stream
                // together below.
                opened.push_back(videoEncoder(codec, video, globalHeader));
                EXPECT_TRUE(opened.back()) << label << ": " << codec->name << " does not open";
            }
        }
        if (const ASAudioDescription* audio = preset->getAudioDes()) {
            const AVCodec* codec = encoderFor(audio->codecID());
            missingEncoder |= codec == nullptr;
            if (codec) {
                opened.push_back(audioEncoder(codec, audio, globalHeader));
                EXPECT_TRUE(opened.back()) << label << ": " << codec->name << " does not open";
            }
        }
        // A missing encoder is allowed only when the description says so.
        if (missingEncoder) {
            EXPECT_NE(std::string(preset->getDescription()).find(kMissingEncoderNote), std::string::npos)
                << label << " offers a codec this FFmpeg cannot encode without saying so";
        }

        // DS movie files are not something FFmpeg writes.
        if (preset->getFormatID() == ASFormatIDDPG) {
            // Returning here leaves DPG presets out of the count checked below.
            EXPECT_EQ(muxer, nullptr) << "FFmpeg writes DPG now: check the Nintendo DS preset";
            return;
        }
        ASSERT_NE(muxer, nullptr) << label;
        std::vector<const AVCodecContext*> streams;
        for (const CodecContext& context : opened) {
            if (context)
                streams.push_back(context.get());
        }
        // Muxing is tried only when every encoder opened, since a failed open has already been
        // reported and a partial set of streams would test a different file.
        if (!streams.empty() && streams.size() == opened.size()) {
            EXPECT_TRUE(muxerAccepts(muxer, probePath(preset), streams)) << label << ": " << muxer->name;
        }
        ++checked;
    });
    // Guards against the walk silently visiting almost nothing.
    EXPECT_GE(checked, 40);
}

// Presets that cannot work on this machine come after all that can.
TEST_F(CatalogueEncoderTest, PresetsWithoutAnEncoderComeLast)
{
    // Within each category, order matters: once a preset without an encoder is seen, any usable
    // preset after it fails. Each subcategory starts again with its own order.
    std::function<void(const ASFormatDescriptionCategory*)> visit = [&](const ASFormatDescriptionCategory* category) {
        bool seenUnusable = false;
        for (int i = 0; i < category->getNumOfFormatDescriptions(); ++i) {
            const ASFormatDescription* preset = category->getDescriptionWith(i);
            // A preset without video or without audio needs no encoder for that kind.
            const bool usable = (!preset->getVideoDes() || encoderFor(preset->getVideoDes()->codecID())) &&
                                (!preset->getAudioDes() || encoderFor(preset->getAudioDes()->codecID()));
            if (usable) {
                EXPECT_FALSE(seenUnusable) << preset->getName() << " follows a preset this FFmpeg cannot encode";
            }
            seenUnusable |= !usable;
        }
        for (int i = 0; i < category->getNumOfSubCategories(); ++i)
            visit(category->getDescriptionCategoryWith(i));
    };
    visit(shipped->root());
}

// The other candidates are what the advanced settings offer: each one this
// FFmpeg can encode must open and mux beside the first of the other kind.
TEST_F(CatalogueEncoderTest, OtherCandidatesEncodeAndMux)
{
    ASSERT_TRUE(shipped->read);
    shipped->forEachPreset([&](const QList<int>& path, int index, const ASFormatDescription* preset) {
        const std::string label = presetLabel(path, index, preset);
        const AVOutputFormat* muxer = muxerFor(preset);
        // Presets with no muxer, such as DPG, have nothing to mux and are skipped.
        if (!muxer)
            return;
        const bool globalHeader = muxer->flags & AVFMT_GLOBALHEADER;
        const ASVideoDescription* firstVideo = preset->getVideoDes();
        const ASAudioDescription* firstAudio = preset->getAudioDes();
        const AVCodec* firstVideoCodec = firstVideo ? encoderFor(firstVideo->codecID()) : nullptr;
        const AVCodec* firstAudioCodec = firstAudio ? encoderFor(firstAudio->codecID()) : nullptr;

        // Starts at 1 because the first candidate is covered by FirstCandidatesEncodeAndMux;
        // candidates this build cannot encode are skipped.
        for (int i = 1; i < preset->getMaxSupportVideoNum(); ++i) {
            const ASVideoDescription* video = preset->getVideoDesWith(i);
            const AVCodec* codec = encoderFor(video->codecID());
            if (!codec)
                continue;
            CodecContext encoder = videoEncoder(codec, video, globalHeader);
            ASSERT_TRUE(encoder) << label << ": " << codec->name << " does not open";
            std::vector<const AVCodecContext*> streams = {encoder.get()};
            // A fresh first-audio encoder is opened for each pairing. If it cannot be made, the
            // video candidate is muxed on its own.
            CodecContext partner = firstAudioCodec ? audioEncoder(firstAudioCodec, firstAudio, globalHeader) : nullptr;
            if (partner)
                streams.push_back(partner.get());
            EXPECT_TRUE(muxerAccepts(muxer, probePath(preset), streams)) << label << ": " << muxer->name << " with "
                                                                         << codec->name;
        }
        for (int i = 1; i < preset->getMaxSupportAudioNum(); ++i) {
            const ASAudioDescription* audio = preset->getAudioDesWith(i);
            const AVCodec* codec = encoderFor(audio->codecID());
            if (!codec)
                continue;
            CodecContext encoder = audioEncoder(codec, audio, globalHeader);
            ASSERT_TRUE(encoder) << label << ": " << codec->name << " does not open";
            std::vector<const AVCodecContext*> streams = {encoder.get()};
            // Likewise, the first video encoder is opened anew as the partner, and without one the
            // audio candidate is muxed alone.
            CodecContext partner = firstVideoCodec ? videoEncoder(firstVideoCodec, firstVideo, globalHeader) : nullptr;
            if (partner)
                streams.push_back(partner.get());
            EXPECT_TRUE(muxerAccepts(muxer, probePath(preset), streams)) << label << ": " << muxer->name << " with "
                                                                         << codec->name;
        }
    });
}

} // namespace
