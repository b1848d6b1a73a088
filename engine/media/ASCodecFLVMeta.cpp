/*
 * Builds the FLV description from the MPEG-4 tables, renamed FLV.
 */
#include "ASCodecFLVMeta.h"

ASCodecFLVMeta::ASCodecFLVMeta(ASCodecID codecID) : ASCodecMPEG4Meta(codecID)
{
    setName("FLV");
}
