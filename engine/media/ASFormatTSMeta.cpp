/*
 * Builds the TS format description from its ID, three fixed texts, a list of MP2 and AC3, and a
 * list of H264, MPEG4 and MPEG2Video.
 */
#include "ASFormatTSMeta.h"

ASFormatTSMeta::ASFormatTSMeta(ASFormatID formatID)
    : ASFormatMeta(formatID, "TS", "ts", "ts",
                   {ASCodecIDMP2, ASCodecIDAC3},
                   {ASCodecIDH264, ASCodecIDMPEG4, ASCodecIDMPEG2Video})
{
}
