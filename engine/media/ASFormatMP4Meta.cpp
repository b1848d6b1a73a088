/*
 * MP4 meta described as "mpeg4": AAC audio; H.264, H.265, MPEG-4 and XVID video.
 */
#include "ASFormatMP4Meta.h"

ASFormatMP4Meta::ASFormatMP4Meta(ASFormatID formatID)
    : ASFormatMeta(formatID, "MP4", "mpeg4", "mp4",
                   {ASCodecIDAAC},
                   {ASCodecIDH264, ASCodecIDH265, ASCodecIDMPEG4, ASCodecIDXVID})
{
}
