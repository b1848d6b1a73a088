/*
 * The ASCodecMPEG4Meta tables, with only the name changed to "WMV2".
 */
#include "ASCodecWMV2Meta.h"

ASCodecWMV2Meta::ASCodecWMV2Meta(ASCodecID codecID) : ASCodecMPEG4Meta(codecID)
{
    setName("WMV2");
}
