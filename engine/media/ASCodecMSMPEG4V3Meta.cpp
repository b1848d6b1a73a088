/*
 * Builds the MS-MPEG4 v3 description from the MPEG-4 tables, renamed.
 */
#include "ASCodecMSMPEG4V3Meta.h"

ASCodecMSMPEG4V3Meta::ASCodecMSMPEG4V3Meta(ASCodecID codecID) : ASCodecMPEG4Meta(codecID)
{
    setName("MSMPEG4V3");
}
