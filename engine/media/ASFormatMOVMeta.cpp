/*
 * MOV meta: AAC audio; MPEG-4, MJPEG and H.264 video, in that order.
 */
#include "ASFormatMOVMeta.h"

ASFormatMOVMeta::ASFormatMOVMeta(ASFormatID formatID)
    : ASFormatMeta(formatID, "MOV", "mov", "mov",
                   {ASCodecIDAAC},
                   {ASCodecIDMPEG4, ASCodecIDMJPEG, ASCodecIDH264})
{
}
