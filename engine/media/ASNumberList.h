#pragma once

#include <cstdint>
#include <vector>

#include "ASObject.h"
#include "ASStorageObject.h"

class ASStorage;

// One entry of an option list ("Auto", "1280x720(16:9 720p)", "128 kbps"):
// one or two numbers and a display text. The subclasses only name the values;
// an entry holds as many values as its constructor gave it (none for the
// default constructors, which exist for reading entries back from storage).
//
// Reference counted: the creator owns one reference. Persisted as the section
// "<class name>_<index>" with the key "m_strDescription" (the whole 512-byte
// text buffer) and the 8-byte integer keys "valueList_0", "valueList_1", ...
class ASNumberList : public ASObject, public ASStorageObject {
public:
    static constexpr int kDescriptionSize = 512;

    ASNumberList();
    explicit ASNumberList(const char* description);
    // Copies `count` values; a null `values` or a negative count copies none.
    ASNumberList(const int64_t* values, int count, const char* description);
    ASNumberList(const ASNumberList& other);
    ASNumberList& operator=(const ASNumberList& other);
    ~ASNumberList() override;

    // The stored text, or formatValues() when the text is empty. Borrowed:
    // valid while the entry lives and its text is unchanged.
    const char* description() const;
    // Copies at most 511 characters; null clears the text.
    void setDescription(const char* description);
    // Whether the stored text begins with "Auto" (the automatic entry).
    bool isAuto() const;

    int valueCount() const;

    // Section "ASNumberList_<index>" (subclasses use their own class name).
    // Reading returns false when the section is absent; otherwise it appends
    // the stored values (as their low 32 bits) to those the entry holds and
    // takes the stored text, if any.
    bool readFromStorage(ASStorage* storage, int index) override;
    void writeToStorage(ASStorage* storage, int index) override;

protected:
    // The text shown for an entry without a text of its own.
    virtual const char* formatValues() const;

    void addValue(int64_t value);
    // Out-of-range indices read 0 so that a default-constructed entry is safe
    // to ask for its width, rate or layout.
    int64_t valueAtIndex(int index) const;

    // Read or write the entry in the section of exactly this name.
    bool readFromStorage(ASStorage* storage, const char* name) override;
    void writeToStorage(ASStorage* storage, const char* name) override;

private:
    std::vector<int64_t> m_values;
    char m_description[kDescriptionSize];
};
