/*
 * AMR meta: ASCodecIDAMRNB, then ASCodecIDAMRWB audio, with no video.
 */
#include "ASFormatAMRMeta.h"

ASFormatAMRMeta::ASFormatAMRMeta(ASFormatID formatID)
    : ASFormatMeta(formatID, "AMR", "amr", "amr",
                   {ASCodecIDAMRNB, ASCodecIDAMRWB},
                   {})
{
}
