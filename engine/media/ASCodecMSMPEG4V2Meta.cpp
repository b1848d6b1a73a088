/*
 * Builds the MS-MPEG4 v2 description from the MPEG-4 tables, renamed.
 */
#include "ASCodecMSMPEG4V2Meta.h"

ASCodecMSMPEG4V2Meta::ASCodecMSMPEG4V2Meta(ASCodecID codecID) : ASCodecMPEG4Meta(codecID)
{
    setName("MSMPEG4V2");
}
