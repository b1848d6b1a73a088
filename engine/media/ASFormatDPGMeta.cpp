/*
 * DPG meta: ASCodecIDMP2 audio with ASCodecIDMPEG1Video video.
 */
#include "ASFormatDPGMeta.h"

ASFormatDPGMeta::ASFormatDPGMeta(ASFormatID formatID)
    : ASFormatMeta(formatID, "DPG", "dpg", "dpg",
                   {ASCodecIDMP2},
                   {ASCodecIDMPEG1Video})
{
}
