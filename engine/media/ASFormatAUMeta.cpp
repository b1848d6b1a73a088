/*
 * AU meta: one audio codec, ASCodecIDS16BE, with no video.
 */
#include "ASFormatAUMeta.h"

ASFormatAUMeta::ASFormatAUMeta(ASFormatID formatID)
    : ASFormatMeta(formatID, "AU", "au", "au",
                   {ASCodecIDS16BE},
                   {})
{
}
