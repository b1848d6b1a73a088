#pragma once

#include <cstdint>

#include "ASObject.h"
#include "ASStorageObject.h"

// One encoded image of an icon: its pixel size, the variant (state) it is
// within its item, and where its bytes lie in the blob file "format.res".
// Created with one reference, owned by the creator.
//
// Persisted as the section "ASImageInfo_<index>" with the integer keys
// "m_state", "m_width", "m_height", "m_lengthOfStorage", "m_offsetInStorage".
class ASImageInfo : public ASObject, public ASStorageObject {
public:
    ASImageInfo();
    ASImageInfo(const ASImageInfo& other);
    ASImageInfo& operator=(const ASImageInfo& other);
    ~ASImageInfo() override;

    int getWidth() const { return m_width; }
    void setWidth(int width) { m_width = width; }
    int getHeight() const { return m_height; }
    void setHeight(int height) { m_height = height; }
    int getState() const { return m_state; }
    void setState(int state) { m_state = state; }
    // Byte offset of the image in the blob.
    uint64_t getOffsetInStorage() const { return m_offsetInStorage; }
    void setOffsetInStorage(uint64_t offset) { m_offsetInStorage = offset; }
    // Byte count of the image in the blob.
    uint64_t getLengthOfStorage() const { return m_lengthOfStorage; }
    void setLengthOfStorage(uint64_t length) { m_lengthOfStorage = length; }

    // Absent section: false. Integers come back as their low 32 bits; an
    // absent key gives all ones (-1 for the int fields).
    bool readFromStorage(ASStorage* storage, int index) override;
    void writeToStorage(ASStorage* storage, int index) override;

private:
    int m_width = 0;
    int m_height = 0;
    uint64_t m_offsetInStorage = 0;
    uint64_t m_lengthOfStorage = 0;
    int m_state = 0;
};
