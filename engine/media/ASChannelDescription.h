#pragma once

#include "ASNumberList.h"

// A channel-layout option. 0 with the text "Auto" keeps the source layout.
class ASChannelDescription : public ASNumberList {
public:
    ASChannelDescription();
    ASChannelDescription(int64_t layout, const char* description);
    ASChannelDescription(const ASChannelDescription& other);
    ASChannelDescription& operator=(const ASChannelDescription& other);
    ~ASChannelDescription() override;

    // FFmpeg channel-layout bit mask (4 mono, 3 stereo, 7 surround ...).
    int64_t layout() const;

    // Section "ASChannelDescription_<index>".
    bool readFromStorage(ASStorage* storage, int index) override;
    void writeToStorage(ASStorage* storage, int index) override;

protected:
    using ASNumberList::readFromStorage;
    using ASNumberList::writeToStorage;
};
