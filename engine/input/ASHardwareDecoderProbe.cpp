/*
 * Tries the hardware configurations of a video decoder in the order the decoder lists them, and
 * keeps the first one whose opened context decodes a frame. open() filters the configurations.
 * tryConfiguration() takes a context from the caller's factory, points it at the caller's
 * get_format and opaque, attaches a new device, opens it and hands it to the caller's proof.
 */
#include "ASHardwareDecoderProbe.h"

#include "ASLog.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/hwcontext.h>
}

namespace {

// One configuration: context, device, open, proof.
bool tryConfiguration(const AVCodec* decoder, const AVCodecHWConfig* config,
                      const ASHardwareDecoderProbe::NewContext& newContext, void* opaque,
                      ASHardwareDecoderProbe::GetFormat getFormat, std::atomic<int>* hwPixelFormat,
                      const ASHardwareDecoderProbe::Proof& proof, const void* owner)
{
    const char* deviceName = av_hwdevice_get_type_name(config->device_type);
    AVCodecContext* context = newContext();
    if (!context)
        return false;
    *hwPixelFormat = config->pix_fmt;
    context->opaque = opaque;
    context->get_format = getFormat;

    AVBufferRef* device = nullptr;
    if (av_hwdevice_ctx_create(&device, config->device_type, nullptr, nullptr, 0) < 0) {
        ASLog::error("input", owner, "Failed to create specified HW device %s.\n", deviceName);
        avcodec_free_context(&context);
        return false;
    }
    // From here the context holds the device reference, so freeing the context after a failed open
    // releases the device too.
    context->hw_device_ctx = device;
    if (avcodec_open2(context, decoder, nullptr) < 0) {
        ASLog::error("input", owner, "Failed to open codec %d\n", 0);
        ASLog::error("input", owner, "Failed to open codec with HW device %s.\n", deviceName);
        avcodec_free_context(&context);
        return false;
    }
    // Devices exist that open but cannot decode this stream: only a decoded
    // frame proves the configuration.
    if (proof(context)) {
        ASLog::error("input", owner, "Decoder %s using hardware %s to decode.\n", decoder->name, deviceName);
        return true;
    }
    ASLog::error("input", owner, "Decoder %s failed to accel by hardware %s.\n", decoder->name, deviceName);
    return false;
}

} // namespace

bool ASHardwareDecoderProbe::open(const AVCodec* decoder, const NewContext& newContext, void* opaque,
                                  GetFormat getFormat, std::atomic<int>* hwPixelFormat, const Proof& proof,
                                  const void* owner)
{
    // The list ends with a null configuration; reaching it without a passing proof returns false.
    for (int i = 0;; ++i) {
        const AVCodecHWConfig* config = avcodec_get_hw_config(decoder, i);
        if (!config)
            return false;
        // VideoToolbox is never tried for VP9; other devices still are.
        if (config->device_type == AV_HWDEVICE_TYPE_VIDEOTOOLBOX && decoder->id == AV_CODEC_ID_VP9)
            continue;
        // Only device-context configurations qualify, as tryConfiguration sets hw_device_ctx and
        // nothing else.
        if (!(config->methods & AV_CODEC_HW_CONFIG_METHOD_HW_DEVICE_CTX))
            continue;
        if (tryConfiguration(decoder, config, newContext, opaque, getFormat, hwPixelFormat, proof, owner))
            return true;
        *hwPixelFormat = -1;
    }
}
