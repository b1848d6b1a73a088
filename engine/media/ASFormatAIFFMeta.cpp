/*
 * AIFF meta offering ASCodecIDS16LE and ASCodecIDADPCMIMAQT audio, with no video.
 */
#include "ASFormatAIFFMeta.h"

ASFormatAIFFMeta::ASFormatAIFFMeta(ASFormatID formatID)
    : ASFormatMeta(formatID, "AIFF", "aiff", "aiff",
                   {ASCodecIDS16LE, ASCodecIDADPCMIMAQT},
                   {})
{
}
