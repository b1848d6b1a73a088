/*
 * FLV meta: MP3 audio, then H.264 and ASCodecIDFLV video.
 */
#include "ASFormatFLVMeta.h"

ASFormatFLVMeta::ASFormatFLVMeta(ASFormatID formatID)
    : ASFormatMeta(formatID, "FLV", "flv", "flv",
                   {ASCodecIDMP3},
                   {ASCodecIDH264, ASCodecIDFLV})
{
}
