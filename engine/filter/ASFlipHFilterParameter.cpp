/*
 * A step with no values whose args() always yields "hflip".
 */
#include "ASFlipHFilterParameter.h"

ASFlipHFilterParameter::ASFlipHFilterParameter() : ASFilterParameter("hflip", ASFilterParameterTypeFlipH) {}

const char* ASFlipHFilterParameter::args() const
{
    return formatArgs("hflip");
}
