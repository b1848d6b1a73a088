#pragma once

#include "ASInterface.h"

#include <string>

class ASStorage;

// Base of every class persisted in a storage. A subclass overrides the two
// int variants; by convention it opens the section sectionName(class, index)
// ("ASFormatDescription_3") and returns false from reading when that section
// is absent.
//
// Overriding just the int variants is warning-free under -Wall -Wextra with
// GCC and Clang. The name variants are private, so a subclass can neither
// call them nor bring them in with `using`; do not add -Woverloaded-virtual
// for GCC 12 (it would flag them as hidden).
class ASStorageObject : public ASInterface {
public:
    ~ASStorageObject() override;

private:
    virtual bool readFromStorage(ASStorage* storage, const char* name);

public:
    // Returns false when the object's section is absent.
    virtual bool readFromStorage(ASStorage* storage, int index) = 0;

private:
    virtual void writeToStorage(ASStorage* storage, const char* name);

public:
    virtual void writeToStorage(ASStorage* storage, int index) = 0;

    // The section name of object `index` of a class: "%s_%d".
    static std::string sectionName(const char* className, int index);
};
