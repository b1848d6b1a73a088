/*
 * Maps a codec ID to FFmpeg encoders in order of preference, keeping only the names present in
 * this FFmpeg build. When none of the names is present, it falls back to FFmpeg's default encoder
 * for the codec. cannotOpenHere lets callers skip Quick Sync encoders without opening them,
 * probing for a device only once.
 */
#include "ASEncoderChoice.h"

#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/hwcontext.h>
}

std::vector<const char*> ASEncoderChoice::codecNames(ASCodecID codecID)
{
    // Order matters because callers take the first encoder that opens, so hardware encoders come
    // before software ones where both are listed.
    switch (codecID) {
    case ASCodecIDAAC:
        return { "aac" };
    case ASCodecIDMP3:
        return { "libmp3lame" };
    case ASCodecIDAC3:
        return { "ac3" };
    case ASCodecIDH264:
        return { "h264_nvenc", "h264_amf", "h264_qsv", "libx264", "libopenh264" };
    case ASCodecIDH265:
        return { "hevc_nvenc", "hevc_amf", "hevc_qsv", "libx265" };
    case ASCodecIDXVID:
        return { "libxvid", "mpeg4" };
    case ASCodecIDMPEG2Video:
        return { "mpeg2_qsv", "mpeg2video" };
    case ASCodecIDVP9:
        return { "vp9_qsv", "libvpx-vp9" };
    case ASCodecIDMJPEG:
        return { "mjpeg_qsv", "mjpeg" };
    // Other codecs get no names, so encoders() relies on the ID lookup for them.
    default:
        return {};
    }
}

std::vector<const AVCodec*> ASEncoderChoice::encoders(ASCodecID codecID)
{
    std::vector<const AVCodec*> codecs;
    for (const char* name : codecNames(codecID)) {
        if (const AVCodec* codec = avcodec_find_encoder_by_name(name))
            codecs.push_back(codec);
    }
    // The ID lookup runs only when no named encoder exists in the build, so MP2, which has no
    // names, can still get FFmpeg's default encoder.
    if (codecs.empty()) {
        if (const AVCodec* codec = avcodec_find_encoder(static_cast<AVCodecID>(avCodecIDFromCodecID(codecID))))
            codecs.push_back(codec);
    }
    return codecs;
}

namespace {

// FFmpeg's Quick Sync encoders need an Intel device. Where none can be
// created they cannot open, so they count as failed without trying: a failed
// open of some of them leaks, and each attempt costs start-up time.
bool quickSyncDeviceExists()
{
    // A function-local static, so the probe runs once, thread-safely, on the first call, and its
    // result holds for the rest of the process.
    static const bool exists = [] {
        AVBufferRef* device = nullptr;
        const int created = av_hwdevice_ctx_create(&device, AV_HWDEVICE_TYPE_QSV, nullptr, nullptr, 0);
        // The device is only a probe and is released at once, whether creation succeeded or not.
        av_buffer_unref(&device);
        return created >= 0;
    }();
    return exists;
}

} // namespace

bool ASEncoderChoice::cannotOpenHere(const AVCodec* codec)
{
    const size_t length = std::strlen(codec->name);
    // Matches the _qsv suffix; the length test keeps a name that is only "_qsv" from counting.
    const bool quickSync = length > 4 && std::strcmp(codec->name + length - 4, "_qsv") == 0;
    return quickSync && !quickSyncDeviceExists();
}

std::string ASEncoderChoice::displayName(ASCodecID codecID)
{
    switch (codecID) {
    case ASCodecIDAAC: return "AAC";
    case ASCodecIDMP3: return "MP3";
    case ASCodecIDAC3: return "AC-3";
    case ASCodecIDMP2: return "MP2";
    case ASCodecIDH264: return "H.264";
    case ASCodecIDH265: return "H.265";
    case ASCodecIDXVID: return "MPEG-4";
    case ASCodecIDMPEG2Video: return "MPEG-2";
    case ASCodecIDMPEG1Video: return "MPEG-1";
    case ASCodecIDVP9: return "VP9";
    case ASCodecIDMJPEG: return "Motion JPEG";
    // Other codecs use FFmpeg's own name for the codec.
    default: return avcodec_get_name(static_cast<AVCodecID>(avCodecIDFromCodecID(codecID)));
    }
}
