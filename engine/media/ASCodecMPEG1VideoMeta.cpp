/*
 * Builds the MPEG-1 video description from the MPEG-2 tables, renamed MPEG1Video.
 */
#include "ASCodecMPEG1VideoMeta.h"

ASCodecMPEG1VideoMeta::ASCodecMPEG1VideoMeta(ASCodecID codecID) : ASCodecMPEG2VideoMeta(codecID)
{
    setName("MPEG1Video");
}
