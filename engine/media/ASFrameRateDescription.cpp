/*
 * Frame-rate options built on ASNumberList: the two constructor values become indices 0 and 1,
 * read back as num and den, and entries persist under this class's own section name.
 */
#include "ASFrameRateDescription.h"

ASFrameRateDescription::ASFrameRateDescription() = default;

ASFrameRateDescription::ASFrameRateDescription(int64_t num, int64_t den, const char* description)
    : ASNumberList(description)
{
    // Order matters: num() reads index 0 and den() index 1; a default-constructed entry has
    // neither, so both read 0.
    addValue(num);
    addValue(den);
}

ASFrameRateDescription::ASFrameRateDescription(const ASFrameRateDescription& other) = default;

ASFrameRateDescription& ASFrameRateDescription::operator=(const ASFrameRateDescription& other) = default;

ASFrameRateDescription::~ASFrameRateDescription() = default;

int64_t ASFrameRateDescription::num() const
{
    return valueAtIndex(0);
}

int64_t ASFrameRateDescription::den() const
{
    return valueAtIndex(1);
}

bool ASFrameRateDescription::readFromStorage(ASStorage* storage, int index)
{
    return ASNumberList::readFromStorage(storage, sectionName("ASFrameRateDescription", index).c_str());
}

void ASFrameRateDescription::writeToStorage(ASStorage* storage, int index)
{
    ASNumberList::writeToStorage(storage, sectionName("ASFrameRateDescription", index).c_str());
}
