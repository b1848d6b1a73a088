/*
 * Builds the H.265 description from the H.264 tables, renamed h265.
 */
#include "ASCodecH265Meta.h"

ASCodecH265Meta::ASCodecH265Meta(ASCodecID codecID) : ASCodecH264Meta(codecID)
{
    setName("h265");
}
