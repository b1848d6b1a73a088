/*
 * Builds the WMA format description from its ID, three fixed texts, a list holding only WMAV1 and
 * an empty list.
 */
#include "ASFormatWMAMeta.h"

ASFormatWMAMeta::ASFormatWMAMeta(ASFormatID formatID)
    : ASFormatMeta(formatID, "WMA", "wma", "wma",
                   {ASCodecIDWMAV1},
                   {})
{
}
