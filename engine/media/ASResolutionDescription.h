#pragma once

#include "ASNumberList.h"

// A picture size option, in pixels. 0 x 0 with the text "Auto" keeps the
// source size.
class ASResolutionDescription : public ASNumberList {
public:
    ASResolutionDescription();
    ASResolutionDescription(int64_t width, int64_t height, const char* description);
    ASResolutionDescription(const ASResolutionDescription& other);
    ASResolutionDescription& operator=(const ASResolutionDescription& other);
    ~ASResolutionDescription() override;

    int64_t width() const;
    int64_t height() const;

    // Section "ASResolutionDescription_<index>".
    bool readFromStorage(ASStorage* storage, int index) override;
    void writeToStorage(ASStorage* storage, int index) override;

protected:
    using ASNumberList::readFromStorage;
    using ASNumberList::writeToStorage;
};
