#pragma once

#include "ASInterface.h"

#include <string>
#include <vector>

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

    // Appends to `list` the objects of one class stored in the open section,
    // each made as `new T(args...)` and read at index 0, 1, ... until the first
    // absent one (released again). `list` takes over each object's reference.
    template <class T, class... Args>
    static void readEach(ASStorage* storage, std::vector<T*>& list, Args... args)
    {
        for (int k = 0;; ++k) {
            T* object = new T(args...);
            if (!object->readFromStorage(storage, k)) {
                object->release();
                return;
            }
            list.push_back(object);
        }
    }

    // Writes the objects of `list` at index 0, 1, ... into the open section.
    template <class T>
    static void writeEach(ASStorage* storage, const std::vector<T*>& list)
    {
        for (size_t k = 0; k < list.size(); ++k)
            list[k]->writeToStorage(storage, static_cast<int>(k));
    }
};
