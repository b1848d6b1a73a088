/*
 * 3GP meta: three AMR audio codecs, then H.264, H.263 and MPEG-4 video, in that order.
 */
#include "ASFormat3GPMeta.h"

ASFormat3GPMeta::ASFormat3GPMeta(ASFormatID formatID)
    : ASFormatMeta(formatID, "3GP", "3gp", "3gp",
                   {ASCodecIDAMRNB, ASCodecIDAMRWB, ASCodecIDAMRWBPlus},
                   {ASCodecIDH264, ASCodecIDH263, ASCodecIDMPEG4})
{
}
