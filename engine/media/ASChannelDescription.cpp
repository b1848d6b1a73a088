/*
 * Keeps a channel-layout option as an ASNumberList whose first value is the FFmpeg layout mask,
 * which layout() reads. ASAudioDescription treats two options as duplicates when those masks
 * match. The storage methods name the section from the class name and the index.
 */
#include "ASChannelDescription.h"

ASChannelDescription::ASChannelDescription() = default;

ASChannelDescription::ASChannelDescription(int64_t layout, const char* description)
    : ASNumberList(description)
{
    addValue(layout);
}

ASChannelDescription::ASChannelDescription(const ASChannelDescription& other) = default;

ASChannelDescription& ASChannelDescription::operator=(const ASChannelDescription& other) = default;

ASChannelDescription::~ASChannelDescription() = default;

int64_t ASChannelDescription::layout() const
{
    return valueAtIndex(0);
}

bool ASChannelDescription::readFromStorage(ASStorage* storage, int index)
{
    return ASNumberList::readFromStorage(storage, sectionName("ASChannelDescription", index).c_str());
}

void ASChannelDescription::writeToStorage(ASStorage* storage, int index)
{
    ASNumberList::writeToStorage(storage, sectionName("ASChannelDescription", index).c_str());
}
