/*
 * AVI meta: four audio codecs and five video codecs, MPEG-4 first; its description text is the
 * upper-case "AVI".
 */
#include "ASFormatAVIMeta.h"

ASFormatAVIMeta::ASFormatAVIMeta(ASFormatID formatID)
    : ASFormatMeta(formatID, "AVI", "AVI", "avi",
                   {ASCodecIDMP2, ASCodecIDMP3, ASCodecIDAC3, ASCodecIDS16LE},
                   {ASCodecIDMPEG4, ASCodecIDXVID, ASCodecIDMSMPEG4V2, ASCodecIDMSMPEG4V3, ASCodecIDMJPEG})
{
}
