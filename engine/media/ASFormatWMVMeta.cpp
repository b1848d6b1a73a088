/*
 * Builds the WMV format description from its ID, three fixed texts, a list of WMAV1 and WMAV2, and
 * a list of WMV1 and WMV2.
 */
#include "ASFormatWMVMeta.h"

ASFormatWMVMeta::ASFormatWMVMeta(ASFormatID formatID)
    : ASFormatMeta(formatID, "WMV", "WMV", "WMV",
                   {ASCodecIDWMAV1, ASCodecIDWMAV2},
                   {ASCodecIDWMV1, ASCodecIDWMV2})
{
}
