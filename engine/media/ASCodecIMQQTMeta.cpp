/*
 * Builds a QuickTime IMA ADPCM description from ASCodeS16LEMeta's tables, renamed.
 */
#include "ASCodecIMQQTMeta.h"

ASCodecIMQQTMeta::ASCodecIMQQTMeta(ASCodecID codecID) : ASCodeS16LEMeta(codecID)
{
    setName("ADPCM-IMQ-QT");
}
