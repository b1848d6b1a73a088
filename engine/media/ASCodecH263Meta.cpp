/*
 * Builds the H.263 description from the MPEG-4 tables, renamed H263.
 */
#include "ASCodecH263Meta.h"

ASCodecH263Meta::ASCodecH263Meta(ASCodecID codecID) : ASCodecMPEG4Meta(codecID)
{
    setName("H263");
}
