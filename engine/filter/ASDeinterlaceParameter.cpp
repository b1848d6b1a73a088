/*
 * A step with no values whose args() always yields the bare "yadif" filter name.
 */
#include "ASDeinterlaceParameter.h"

ASDeinterlaceParameter::ASDeinterlaceParameter() : ASFilterParameter("yadif", ASFilterParameterTypeDeinterlace) {}

const char* ASDeinterlaceParameter::args() const
{
    return formatArgs("yadif");
}
