/*
 * Keeps a bit-rate option as an ASNumberList whose first value is the rate, and size() reads that
 * value. The index-based storage methods map onto ASNumberList's named sections, taking the
 * section name from the class name and the index.
 */
#include "ASBitRateDescription.h"

ASBitRateDescription::ASBitRateDescription() = default;

ASBitRateDescription::ASBitRateDescription(int64_t size, const char* description)
    : ASNumberList(description)
{
    addValue(size);
}

ASBitRateDescription::ASBitRateDescription(const ASBitRateDescription& other) = default;

ASBitRateDescription& ASBitRateDescription::operator=(const ASBitRateDescription& other) = default;

ASBitRateDescription::~ASBitRateDescription() = default;

int64_t ASBitRateDescription::size() const
{
    return valueAtIndex(0);
}

bool ASBitRateDescription::readFromStorage(ASStorage* storage, int index)
{
    return ASNumberList::readFromStorage(storage, sectionName("ASBitRateDescription", index).c_str());
}

void ASBitRateDescription::writeToStorage(ASStorage* storage, int index)
{
    ASNumberList::writeToStorage(storage, sectionName("ASBitRateDescription", index).c_str());
}
