/*
 * Pixel aspect ratio options holding num at index 0 and den at index 1 of the ASNumberList values;
 * persistence is left to the base class.
 */
#include "ASSampleAspectDescription.h"

ASSampleAspectDescription::ASSampleAspectDescription() = default;

ASSampleAspectDescription::ASSampleAspectDescription(int64_t num, int64_t den, const char* description)
    : ASNumberList(description)
{
    // Example: 16 and 15 passed here read back as num() 16 and den() 15.
    addValue(num);
    addValue(den);
}

ASSampleAspectDescription::ASSampleAspectDescription(const ASSampleAspectDescription& other) = default;

ASSampleAspectDescription& ASSampleAspectDescription::operator=(const ASSampleAspectDescription& other) = default;

ASSampleAspectDescription::~ASSampleAspectDescription() = default;

int64_t ASSampleAspectDescription::num() const
{
    return valueAtIndex(0);
}

int64_t ASSampleAspectDescription::den() const
{
    return valueAtIndex(1);
}
