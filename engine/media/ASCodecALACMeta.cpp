/*
 * Builds the ALAC description from the S16LE tables, renamed ALAC.
 */
#include "ASCodecALACMeta.h"

ASCodecALACMeta::ASCodecALACMeta(ASCodecID codecID) : ASCodecS16LEMeta(codecID)
{
    setName("ALAC");
}
