/*
 * Gives the name-based hooks empty defaults and builds section names by measuring before
 * formatting.
 */
#include "ASStorageObject.h"

#include <cstdio>

ASStorageObject::~ASStorageObject() = default;

bool ASStorageObject::readFromStorage(ASStorage*, const char*) { return false; }

void ASStorageObject::writeToStorage(ASStorage*, const char*) {}

std::string ASStorageObject::sectionName(const char* className, int index)
{
    const int n = snprintf(nullptr, 0, "%s_%d", className, index);
    std::string name(static_cast<size_t>(n), '\0');
    // The size + 1 lets snprintf's terminating NUL land in the string's own terminator slot.
    snprintf(name.data(), name.size() + 1, "%s_%d", className, index);
    return name;
}
