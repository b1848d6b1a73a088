/*
 * Builds the ALAC description from the S16LE tables, renamed ALAC.
 */
#include "ASCodeALACMeta.h"

ASCodeALACMeta::ASCodeALACMeta(ASCodecID codecID) : ASCodeS16LEMeta(codecID)
{
    setName("ALAC");
}
