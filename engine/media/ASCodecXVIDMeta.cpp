/*
 * The ASCodecMPEG4Meta tables, with only the name changed to "XVID".
 */
#include "ASCodecXVIDMeta.h"

ASCodecXVIDMeta::ASCodecXVIDMeta(ASCodecID codecID) : ASCodecMPEG4Meta(codecID)
{
    setName("XVID");
}
