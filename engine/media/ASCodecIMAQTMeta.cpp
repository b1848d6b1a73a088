/*
 * Builds the QuickTime IMA ADPCM description from ASCodecS16LEMeta's tables, renamed.
 */
#include "ASCodecIMAQTMeta.h"

ASCodecIMAQTMeta::ASCodecIMAQTMeta(ASCodecID codecID) : ASCodecS16LEMeta(codecID)
{
    setName("ADPCM-IMQ-QT");
}
