#pragma once

#include <cstdint>
#include <vector>

#include "ASObject.h"
#include "ASStorageObject.h"

class ASFormatDescription;

// One node of the preset tree: a name, a description text (what the picker
// shows), an icon (face ID), presets and sub-categories. The node holds one
// reference on each preset and sub-category and releases them when it dies;
// the super category is a plain back pointer.
//
// Persisted as the section "ASFormatDecriptionCategory_<index>": "m_faceID",
// "m_name" (128 bytes), "m_description" (512 bytes), the sub-categories
// "ASFormatDecriptionCategory_0", ..., then the presets
// "ASFormatDescription_0", ....
class ASFormatDescriptionCategory : public ASObject, public ASStorageObject {
public:
    static constexpr int kNameSize = 128;
    static constexpr int kDescriptionSize = 512;

    // An empty node under `superCategory` (null for a root).
    explicit ASFormatDescriptionCategory(ASFormatDescriptionCategory* superCategory);
    ASFormatDescriptionCategory(const char* name, const char* description, int64_t faceID,
                               ASFormatDescriptionCategory* superCategory);
    // Deep: new copies of every sub-category (whose super category is the
    // new node) and of every preset. The copy keeps the source's super category.
    ASFormatDescriptionCategory(const ASFormatDescriptionCategory& other);
    // Replaces texts, icon, presets and sub-categories with deep copies of
    // the other node's; this node keeps its own place in its tree.
    ASFormatDescriptionCategory& operator=(const ASFormatDescriptionCategory& other);
    ~ASFormatDescriptionCategory() override;

    const char* getName() const { return m_name; }
    // Copies at most 127 characters; null clears.
    void setName(const char* name);
    const char* getDescription() const { return m_description; }
    // Copies at most 511 characters; null clears.
    void setDescription(const char* description);
    int64_t getFaceID() const { return m_faceID; }
    void setFaceID(int64_t faceID) { m_faceID = faceID; }
    // Borrowed; null for a root.
    ASFormatDescriptionCategory* getSuperCategory() const { return m_superCategory; }
    void setSuperCategory(ASFormatDescriptionCategory* superCategory) { m_superCategory = superCategory; }

    int getNumOfSubCategories() const;
    // Borrowed; null off the list.
    ASFormatDescriptionCategory* getDescriptionCategoryWith(int index) const;
    int getNumOfFormatDescriptions() const;
    // Borrowed; null off the list.
    ASFormatDescription* getDescriptionWith(int index) const;

    // Appends, taking over the caller's reference; the super category of
    // `category` is left as it is.
    void addCategory(ASFormatDescriptionCategory* category);
    // Appends the preset itself, taking over the caller's reference.
    void addDescription(ASFormatDescription& description);
    // Releases and removes the direct sub-category that is `category`
    // (compared by identity); nothing when it is not one.
    void removeCategory(ASFormatDescriptionCategory* category);
    // Releases and removes the preset at `index` (off the list: nothing).
    void removeDescription(int index);
    // Exchanges two presets (either off the list: nothing).
    void moveDescription(int a, int b);
    // Appends copies of the other node's sub-categories (their super
    // category becomes this node) and of its presets.
    void combineCategory(const ASFormatDescriptionCategory* other);
    // Reserved; they do nothing.
    void copyCategory(int index);
    void copyDescription(int index);

    // Absent section: false. A missing face ID gives all ones (-1); a missing
    // text leaves the buffer as it was. Sub-categories and presets are
    // appended.
    bool readFromStorage(ASStorage* storage, int index) override;
    void writeToStorage(ASStorage* storage, int index) override;

private:
    void clearChildren();
    void appendCopiesOf(const ASFormatDescriptionCategory& other);

    std::vector<ASFormatDescription*> m_descriptions;
    std::vector<ASFormatDescriptionCategory*> m_subCategories;
    ASFormatDescriptionCategory* m_superCategory = nullptr;
    char m_name[kNameSize] = {};
    char m_description[kDescriptionSize] = {};
    int64_t m_faceID = 0;
};
