/*
 * Builds the WAV format description from its ID, three fixed texts, a list of the two ADPCM codec
 * IDs and an empty list.
 */
#include "ASFormatWAVMeta.h"

ASFormatWAVMeta::ASFormatWAVMeta(ASFormatID formatID)
    : ASFormatMeta(formatID, "WAV", "wav", "wav",
                   {ASCodecIDADPCMIMAWAV, ASCodecIDADPCMMS},
                   {})
{
}
