// Every preset of the shipped catalogue converts a short standard clip into
// the container and codecs it promises, or, when this FFmpeg cannot encode
// it, fails to start with the destination's messages.

#include <gtest/gtest.h>

#include <QFile>

#include <string>
#include <vector>

#include "ASCodecMeta.h"
#include "ASDemuxerSource.h"
#include "ASFormatDescriptionCategory.h"
#include "ASFormatDescriptionMgr.h"
#include "StorageTestFile.h"
#include "TranscodeTestKit.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

using namespace transcodetest;

// libx265 keeps a few blocks of every encoder it opens until the process
// ends; that is the library's, not ours.
extern "C" __attribute__((used)) const char* __lsan_default_suppressions()
{
    // Returns LeakSanitizer's suppression list; this entry ignores leaks reported from inside
    // libx265.so.
    return "leak:libx265.so\n";
}

namespace {

// The catalogue file is expected in the build tree. Without it, presetAddresses gives the
// "missing" sentinel.
const std::string kCataloguePath = std::string(QUENRA_BINARY_DIR) + "/bin/format.fcfg";
// About one second of the clip is enough to show container and codecs.
constexpr int64_t kClipLength = 600000;

Ref<ASFormatDescriptionMgr> loadCatalogue()
{
    // The manager is created before the file check, so a missing file gives an empty catalogue
    // rather than a null pointer.
    Ref<ASFormatDescriptionMgr> catalogue(new ASFormatDescriptionMgr(nullptr));
    if (!QFile::exists(QString::fromStdString(kCataloguePath)))
        return catalogue;
    quenratest::readStorageFile(kCataloguePath,
                                [&catalogue](ASStorage* storage) { catalogue->readFromStorage(storage, 0); });
    return catalogue;
}

// Walks the tree depth first, sub-categories before the category's own presets. A preset's address
// is its chain of indices, for example "2/0/5" for preset 5 of sub-category 0 of sub-category 2.
void collect(const ASFormatDescriptionCategory* category, const std::string& path, std::vector<std::string>* out)
{
    for (int i = 0; i < category->getNumOfSubCategories(); ++i)
        collect(category->getDescriptionCategoryWith(i), path + std::to_string(i) + "/", out);
    for (int i = 0; i < category->getNumOfFormatDescriptions(); ++i)
        out->push_back(path + std::to_string(i));
}

// Preset addresses "category/.../index"; one sentinel when there is no
// catalogue, so that its absence fails loudly.
std::vector<std::string> presetAddresses()
{
    std::vector<std::string> addresses;
    Ref<ASFormatDescriptionMgr> catalogue = loadCatalogue();
    collect(catalogue->getRootCategory(), "", &addresses);
    if (addresses.empty())
        addresses.push_back("missing");
    return addresses;
}

// Every part except the last selects a sub-category by index, and the last part selects the
// preset. A sub-category that is not found stops the walk and gives nullptr.
const ASFormatDescription* presetAt(const ASFormatDescriptionMgr& catalogue, const std::string& address)
{
    const ASFormatDescriptionCategory* category = catalogue.getRootCategory();
    const QStringList parts = QString::fromStdString(address).split('/');
    for (int i = 0; category && i + 1 < parts.size(); ++i)
        category = category->getDescriptionCategoryWith(parts[i].toInt());
    return category ? category->getDescriptionWith(parts.last().toInt()) : nullptr;
}

// ffprobe's demuxer name for our containers.
std::string demuxerName(ASFormatID format)
{
    // Each of these containers maps to the format_name ffprobe reports for it; several containers
    // share one demuxer, such as mov,mp4,m4a,3gp,3g2,mj2. Any other ID gives "?", which matches no
    // probe result.
    switch (format) {
    case ASFormatIDMP4:
    case ASFormatIDMOV:
    case ASFormatID3GP:
    case ASFormatIDM4V:
    case ASFormatIDM4A:
        return "mov,mp4,m4a,3gp,3g2,mj2";
    case ASFormatIDWEBM:
    case ASFormatIDMKV:
    case ASFormatIDMKA:
        return "matroska,webm";
    case ASFormatIDMP3:
        return "mp3";
    case ASFormatIDAVI:
        return "avi";
    case ASFormatIDTS:
        return "mpegts";
    case ASFormatIDWMV:
    case ASFormatIDWMA:
        return "asf";
    case ASFormatIDMPG:
    case ASFormatIDDVD:
        return "mpeg";
    case ASFormatIDFLV:
        return "flv";
    case ASFormatIDAAC:
        return "aac";
    case ASFormatIDOGG:
        return "ogg";
    case ASFormatIDAIFF:
        return "aiff";
    case ASFormatIDWAV:
        return "wav";
    case ASFormatIDAC3:
        return "ac3";
    case ASFormatIDDV:
        return "dv";
    case ASFormatIDFLAC:
        return "flac";
    case ASFormatIDAMR:
        return "amr";
    case ASFormatIDAU:
        return "au";
    default:
        return "?";
    }
}

// The FFmpeg codec name a stream of `codec` carries, or empty when this
// FFmpeg cannot encode it.
std::string encodedName(ASCodecID codec)
{
    // Takes the first of the encoders that the destination would look up for the codec. Its codec
    // ID name is the name ffprobe will show for the stream.
    const std::vector<const AVCodec*> encoders = ASTranscodingDestination::GetAVCodec(codec);
    return encoders.empty() ? std::string() : avcodec_get_name(encoders.front()->id);
}

bool muxerExists(const ASFormatDescription& preset)
{
    // MPG and DVD presets are checked against the "dvd" muxer by name; every other preset is
    // checked by guessing from its file extension.
    if (preset.getFormatID() == ASFormatIDMPG || preset.getFormatID() == ASFormatIDDVD)
        return av_guess_format("dvd", nullptr, nullptr) != nullptr;
    const std::string name = std::string("x.") + preset.getExtension();
    return av_guess_format(nullptr, name.c_str(), nullptr) != nullptr;
}

class CataloguePreset : public testing::TestWithParam<std::string> {
};

} // namespace

TEST_P(CataloguePreset, ConvertsToWhatItPromises)
{
    ASSERT_NE(GetParam(), "missing") << "no catalogue at " << kCataloguePath << " (build quenra_catalogue first)";
    Ref<ASFormatDescriptionMgr> catalogue = loadCatalogue();
    const ASFormatDescription* shipped = presetAt(*catalogue, GetParam());
    ASSERT_NE(shipped, nullptr);
    // The test converts with its own copy-constructed preset, so nothing in the loaded catalogue
    // is used by the task.
    Ref<ASFormatDescription> preset(new ASFormatDescription(*shipped));
    SCOPED_TRACE(std::string(preset->getName()) + " (" + preset->getDescription() + ")");

    const std::string clip = QuenraTestMedia::path(QuenraTestMedia::H264AacMp4);
    ASSERT_FALSE(clip.empty());
    Ref<ASDemuxerSource> source(new ASDemuxerSource(clip.c_str()));
    ASSERT_EQ(source->openIOSource(true), 0);

    std::string name = "preset-" + GetParam() + "." + preset->getExtension();
    // The address's slashes would otherwise make the scratch name point into subdirectories.
    std::replace(name.begin(), name.end(), '/', '-');
    const std::string out = QuenraTestMedia::scratchPath(name);

    const ASVideoDescription* video = preset->getVideoDes();
    const ASAudioDescription* audio = preset->getAudioDes();
    const std::string videoCodec = video ? encodedName(video->codecID()) : std::string();
    const std::string audioCodec = audio ? encodedName(audio->codecID()) : std::string();
    // A preset can run only if each stream it describes has an encoder and the muxer exists. A
    // missing description does not need an encoder.
    const bool encodable = (!video || !videoCodec.empty()) && (!audio || !audioCodec.empty()) && muxerExists(*preset);

    // gtest's internal capture collects both outputs, so that a refused start can be matched
    // against the messages the destination printed.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // Only the first kClipLength µs of the clip are converted.
    const RunResult run = runConversion(source.get(), preset.get(), out, 0, kClipLength);
    const std::string said = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();

    if (!encodable) {
        // A preset this FFmpeg cannot serve must be refused before it starts, with no completion
        // call. Any one of the three printed messages is accepted as the explanation.
        EXPECT_EQ(run.started, ASTranscodingTask::kNoEncoder) << said;
        EXPECT_EQ(run.completions, 0);
        const bool explained = said.find("Can not find video encoder for code") != std::string::npos
            || said.find("Can not find audio encoder for code") != std::string::npos
            || said.find("Could not deduce output format from file") != std::string::npos;
        EXPECT_TRUE(explained) << said;
        return;
    }
    ASSERT_EQ(run.started, 0) << said;
    EXPECT_EQ(run.result, ASTranscodingCompleteSuccess) << said;

    const QJsonObject probed = probe(out);
    EXPECT_EQ(probed.value("format").toObject().value("format_name").toString().toStdString(),
              demuxerName(preset->getFormatID()));
    const QJsonObject videoStream = streamOfType(probed, "video");
    const QJsonObject audioStream = streamOfType(probed, "audio");
    if (video) {
        EXPECT_EQ(videoStream.value("codec_name").toString().toStdString(), videoCodec);
        EXPECT_GT(number(videoStream, "nb_read_frames"), 0);
    } else {
        // A stream kind the preset does not describe must not appear in the output; streamOfType
        // then gives an empty object.
        EXPECT_TRUE(videoStream.isEmpty());
    }
    if (audio) {
        EXPECT_EQ(audioStream.value("codec_name").toString().toStdString(), audioCodec);
        EXPECT_GT(number(audioStream, "nb_read_frames"), 0);
    } else {
        EXPECT_TRUE(audioStream.isEmpty());
    }
}

// The address list is built when the suite is instantiated, one test per shipped preset. The
// slashes become underscores because gtest test names take only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Shipped, CataloguePreset, testing::ValuesIn(presetAddresses()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             std::string name = "preset_" + info.param;
                             std::replace(name.begin(), name.end(), '/', '_');
                             return name;
                         });
