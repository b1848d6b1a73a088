/*
 * A step with no values whose args() always yields "vflip".
 */
#include "ASFlipVFilterParameter.h"

ASFlipVFilterParameter::ASFlipVFilterParameter() : ASFilterParameter("vflip", ASFilterParameterTypeFlipV) {}

const char* ASFlipVFilterParameter::args() const
{
    return formatArgs("vflip");
}
