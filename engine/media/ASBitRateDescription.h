#pragma once

#include "ASNumberList.h"

// A bit-rate option in bits per second. 0 with the text "Auto" lets the
// encoder choose.
class ASBitRateDescription : public ASNumberList {
public:
    ASBitRateDescription();
    ASBitRateDescription(int64_t size, const char* description);
    ASBitRateDescription(const ASBitRateDescription& other);
    ASBitRateDescription& operator=(const ASBitRateDescription& other);
    ~ASBitRateDescription() override;

    // Bits per second.
    int64_t size() const;

    // Section "ASBitRateDescription_<index>".
    bool readFromStorage(ASStorage* storage, int index) override;
    void writeToStorage(ASStorage* storage, int index) override;

protected:
    using ASNumberList::readFromStorage;
    using ASNumberList::writeToStorage;
};
