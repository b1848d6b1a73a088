/*
 * The ASCodecMPEG4Meta tables, with only the name changed to "WMV1".
 */
#include "ASCodecWMV1Meta.h"

ASCodecWMV1Meta::ASCodecWMV1Meta(ASCodecID codecID) : ASCodecMPEG4Meta(codecID)
{
    setName("WMV1");
}
