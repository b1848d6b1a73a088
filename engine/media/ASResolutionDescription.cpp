/*
 * Picture-size options on ASNumberList: width goes to index 0 and height to index 1, and entries
 * persist under their own section name rather than ASNumberList's.
 */
#include "ASResolutionDescription.h"

ASResolutionDescription::ASResolutionDescription() = default;

ASResolutionDescription::ASResolutionDescription(int64_t width, int64_t height, const char* description)
    : ASNumberList(description)
{
    // A default-constructed entry has no values, so width() and height() read 0 until values are
    // read from storage.
    addValue(width);
    addValue(height);
}

ASResolutionDescription::ASResolutionDescription(const ASResolutionDescription& other) = default;

ASResolutionDescription& ASResolutionDescription::operator=(const ASResolutionDescription& other) = default;

ASResolutionDescription::~ASResolutionDescription() = default;

int64_t ASResolutionDescription::width() const
{
    return valueAtIndex(0);
}

int64_t ASResolutionDescription::height() const
{
    return valueAtIndex(1);
}

bool ASResolutionDescription::readFromStorage(ASStorage* storage, int index)
{
    // Uses the name-based base read, so these entries live in sections prefixed
    // ASResolutionDescription.
    return ASNumberList::readFromStorage(storage, sectionName("ASResolutionDescription", index).c_str());
}

void ASResolutionDescription::writeToStorage(ASStorage* storage, int index)
{
    ASNumberList::writeToStorage(storage, sectionName("ASResolutionDescription", index).c_str());
}
