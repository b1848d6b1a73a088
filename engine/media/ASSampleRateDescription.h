#pragma once

#include "ASNumberList.h"

// A sample-rate option in Hz. 0 with the text "Auto" keeps the source rate.
class ASSampleRateDescription : public ASNumberList {
public:
    ASSampleRateDescription();
    ASSampleRateDescription(int64_t rate, const char* description);
    ASSampleRateDescription(const ASSampleRateDescription& other);
    ASSampleRateDescription& operator=(const ASSampleRateDescription& other);
    ~ASSampleRateDescription() override;

    // Samples per second.
    int64_t size() const;

    // Section "ASSampleRateDescription_<index>".
    bool readFromStorage(ASStorage* storage, int index) override;
    void writeToStorage(ASStorage* storage, int index) override;

protected:
    using ASNumberList::readFromStorage;
    using ASNumberList::writeToStorage;
};
