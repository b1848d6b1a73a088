/*
 * MKV meta: five audio codecs and six video codecs, in preset order, with AAC and H.264 first.
 */
#include "ASFormatMKVMeta.h"

ASFormatMKVMeta::ASFormatMKVMeta(ASFormatID formatID)
    : ASFormatMeta(formatID, "MKV", "mkv", "mkv",
                   {ASCodecIDAAC, ASCodecIDMP2, ASCodecIDAC3, ASCodecIDMP3, ASCodecIDVorbis},
                   {ASCodecIDH264, ASCodecIDH265, ASCodecIDMPEG4, ASCodecIDMJPEG, ASCodecIDVP8, ASCodecIDVP9})
{
}
