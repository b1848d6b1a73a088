/*
 * Builds the rotate filter's arguments, turning whole degrees into radians inside the expression,
 * so 90 becomes "rotate=90*PI/180".
 */
#include "ASRotateFilterParameter.h"

ASRotateFilterParameter::ASRotateFilterParameter(uint64_t degrees, uint64_t outWidth, uint64_t outHeight)
    : ASFilterParameter("rotate", ASFilterParameterTypeRotate), m_degrees(degrees), m_outWidth(outWidth),
      m_outHeight(outHeight)
{
}

const char* ASRotateFilterParameter::args() const
{
    const auto degrees = static_cast<unsigned long long>(m_degrees);
    // Both sizes must be non-zero; a size of 1920 by 0 leaves out ow and oh.
    if (m_outWidth != 0 && m_outHeight != 0) {
        return formatArgs("rotate=%llu*PI/180:ow=%llu:oh=%llu", degrees,
                          static_cast<unsigned long long>(m_outWidth),
                          static_cast<unsigned long long>(m_outHeight));
    }
    return formatArgs("rotate=%llu*PI/180", degrees);
}
