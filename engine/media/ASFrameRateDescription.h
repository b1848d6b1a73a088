#pragma once

#include "ASNumberList.h"

// A frame-rate option, stored as a time base. 0/0 with the text "Auto"
// keeps the source rate.
class ASFrameRateDescription : public ASNumberList {
public:
    ASFrameRateDescription();
    ASFrameRateDescription(int64_t num, int64_t den, const char* description);
    ASFrameRateDescription(const ASFrameRateDescription& other);
    ASFrameRateDescription& operator=(const ASFrameRateDescription& other);
    ~ASFrameRateDescription() override;

    // A frame lasts num/den seconds: 25 fps is 1/25, 29.97 fps is 1001/30000.
    int64_t num() const;
    int64_t den() const;

    // Section "ASFrameRateDescription_<index>".
    bool readFromStorage(ASStorage* storage, int index) override;
    void writeToStorage(ASStorage* storage, int index) override;

protected:
    using ASNumberList::readFromStorage;
    using ASNumberList::writeToStorage;
};
