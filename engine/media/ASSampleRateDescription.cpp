/*
 * Wraps one sample rate and its label in an ASNumberList. The rate is stored as the list's first
 * value, size() reads it back, and storage reads and writes use a section named from the class
 * name and index.
 */
#include "ASSampleRateDescription.h"

ASSampleRateDescription::ASSampleRateDescription() = default;

ASSampleRateDescription::ASSampleRateDescription(int64_t rate, const char* description)
    : ASNumberList(description)
{
    // The rate is the first value added, which is why size() reads index 0.
    addValue(rate);
}

ASSampleRateDescription::ASSampleRateDescription(const ASSampleRateDescription& other) = default;

ASSampleRateDescription& ASSampleRateDescription::operator=(const ASSampleRateDescription& other) = default;

ASSampleRateDescription::~ASSampleRateDescription() = default;

int64_t ASSampleRateDescription::size() const
{
    return valueAtIndex(0);
}

bool ASSampleRateDescription::readFromStorage(ASStorage* storage, int index)
{
    // The section name is built from the fixed class name and the caller's index, so each entry
    // gets its own section.
    return ASNumberList::readFromStorage(storage, sectionName("ASSampleRateDescription", index).c_str());
}

void ASSampleRateDescription::writeToStorage(ASStorage* storage, int index)
{
    ASNumberList::writeToStorage(storage, sectionName("ASSampleRateDescription", index).c_str());
}
