/*
 * Implements a node of the preset tree. It holds one reference on each preset and sub-category and
 * keeps a plain back pointer to its parent. Copying is deep and reparents each copied sub-category
 * to the new node. Assignment builds the copy before dropping its own children, and removal
 * releases the child. Storage writes the texts and icon, then nests the sub-category sections
 * before the preset sections, and reading appends children in that same order.
 */
#include "ASFormatDescriptionCategory.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "ASFormatDescription.h"
#include "ASFixedBuffers.h"
#include "ASStorage.h"

namespace {

using ASFixedBuffers::copyText;
using ASFixedBuffers::entryAt;

// The shipped catalogue carries this spelling in its section names.
const char* const kClassName = "ASFormatDecriptionCategory";

} // namespace

ASFormatDescriptionCategory::ASFormatDescriptionCategory(ASFormatDescriptionCategory* superCategory)
    : m_superCategory(superCategory)
{
}

ASFormatDescriptionCategory::ASFormatDescriptionCategory(const char* name, const char* description, int64_t faceID,
                                                       ASFormatDescriptionCategory* superCategory)
    : m_superCategory(superCategory), m_faceID(faceID)
{
    setName(name);
    setDescription(description);
}

// The copy keeps other's super category but is not listed there; its copied sub-categories point
// back to it.
ASFormatDescriptionCategory::ASFormatDescriptionCategory(const ASFormatDescriptionCategory& other)
    : ASObject(other), ASStorageObject(other), m_superCategory(other.m_superCategory), m_faceID(other.m_faceID)
{
    memcpy(m_name, other.m_name, sizeof(m_name));
    memcpy(m_description, other.m_description, sizeof(m_description));
    appendCopiesOf(other);
}

ASFormatDescriptionCategory& ASFormatDescriptionCategory::operator=(const ASFormatDescriptionCategory& other)
{
    if (this == &other)
        return *this;
    // Copy first: `other` may live inside this node's own subtree.
    ASFormatDescriptionCategory replica(other);
    clearChildren();
    memcpy(m_name, replica.m_name, sizeof(m_name));
    memcpy(m_description, replica.m_description, sizeof(m_description));
    m_faceID = replica.m_faceID;
    // After clearChildren these lists are empty, so the swap leaves the replica holding nothing,
    // and its destructor releases none of the children just taken.
    m_descriptions.swap(replica.m_descriptions);
    m_subCategories.swap(replica.m_subCategories);
    // The copied sub-categories were parented to the replica, which dies at return; repointing
    // them to this keeps their back pointers valid.
    for (ASFormatDescriptionCategory* category : m_subCategories)
        category->setSuperCategory(this);
    return *this;
}

ASFormatDescriptionCategory::~ASFormatDescriptionCategory() { clearChildren(); }

void ASFormatDescriptionCategory::setName(const char* name) { copyText(m_name, sizeof(m_name), name); }

void ASFormatDescriptionCategory::setDescription(const char* description)
{
    copyText(m_description, sizeof(m_description), description);
}

int ASFormatDescriptionCategory::getNumOfSubCategories() const { return static_cast<int>(m_subCategories.size()); }

ASFormatDescriptionCategory* ASFormatDescriptionCategory::getDescriptionCategoryWith(int index) const
{
    return entryAt(m_subCategories, index);
}

int ASFormatDescriptionCategory::getNumOfFormatDescriptions() const { return static_cast<int>(m_descriptions.size()); }

ASFormatDescription* ASFormatDescriptionCategory::getDescriptionWith(int index) const
{
    return entryAt(m_descriptions, index);
}

void ASFormatDescriptionCategory::addCategory(ASFormatDescriptionCategory* category)
{
    // A null category is ignored. The caller's reference passes to this node, which releases it in
    // clearChildren.
    if (category)
        m_subCategories.push_back(category);
}

void ASFormatDescriptionCategory::addDescription(ASFormatDescription& description)
{
    // The preset itself is listed, not a copy; clearChildren or removeDescription later call
    // release on it.
    m_descriptions.push_back(&description);
}

void ASFormatDescriptionCategory::removeCategory(ASFormatDescriptionCategory* category)
{
    // Only the first entry equal to the pointer is removed. It is erased before release, so the
    // list never holds a released node.
    auto it = std::find(m_subCategories.begin(), m_subCategories.end(), category);
    if (it == m_subCategories.end())
        return;
    m_subCategories.erase(it);
    category->release();
}

void ASFormatDescriptionCategory::removeDescription(int index)
{
    ASFormatDescription* doomed = entryAt(m_descriptions, index);
    if (!doomed)
        return;
    // Erasing before release keeps the released pointer out of the list, whatever release does.
    m_descriptions.erase(m_descriptions.begin() + index);
    doomed->release();
}

void ASFormatDescriptionCategory::moveDescription(int a, int b)
{
    if (entryAt(m_descriptions, a) && entryAt(m_descriptions, b))
        std::swap(m_descriptions[static_cast<size_t>(a)], m_descriptions[static_cast<size_t>(b)]);
}

void ASFormatDescriptionCategory::combineCategory(const ASFormatDescriptionCategory* other)
{
    // A null node is ignored; this node's own texts and icon stay unchanged.
    if (other)
        appendCopiesOf(*other);
}

void ASFormatDescriptionCategory::copyCategory(int) {}

void ASFormatDescriptionCategory::copyDescription(int) {}

void ASFormatDescriptionCategory::clearChildren()
{
    // Sub-categories are released before presets, and both lists are then cleared so nothing
    // released stays listed.
    for (ASFormatDescriptionCategory* category : m_subCategories)
        category->release();
    for (ASFormatDescription* description : m_descriptions)
        description->release();
    m_subCategories.clear();
    m_descriptions.clear();
}

void ASFormatDescriptionCategory::appendCopiesOf(const ASFormatDescriptionCategory& other)
{
    // Snapshots keep combining a node with itself from running forever.
    const std::vector<ASFormatDescriptionCategory*> categories = other.m_subCategories;
    const std::vector<ASFormatDescription*> descriptions = other.m_descriptions;
    for (const ASFormatDescriptionCategory* category : categories) {
        auto* copy = new ASFormatDescriptionCategory(*category);
        // The copy constructor keeps the source's super category, so each copy must be repointed
        // here. For example, combining root B into root A leaves copies of B's children with A as
        // their parent.
        copy->setSuperCategory(this);
        m_subCategories.push_back(copy);
    }
    for (const ASFormatDescription* description : descriptions)
        m_descriptions.push_back(new ASFormatDescription(*description));
}

bool ASFormatDescriptionCategory::readFromStorage(ASStorage* storage, int index)
{
    const std::string section = sectionName(kClassName, index);
    if (!storage || !storage->startReadSection(section.c_str()))
        return false;
    m_faceID = static_cast<int64_t>(storage->readIntForKey("m_faceID"));
    storage->readStringForKey("m_name", m_name, kNameSize);
    storage->readStringForKey("m_description", m_description, kDescriptionSize);
    // A damaged file may hold texts without a terminator.
    m_name[kNameSize - 1] = '\0';
    m_description[kDescriptionSize - 1] = '\0';

    // Sub-categories are read before presets, the order writeToStorage uses, and this node is
    // passed along with the sub-category list.
    readEach(storage, m_subCategories, this);
    readEach(storage, m_descriptions);
    storage->endReadSection(section.c_str());
    return true;
}

void ASFormatDescriptionCategory::writeToStorage(ASStorage* storage, int index)
{
    if (!storage)
        return;
    const std::string section = sectionName(kClassName, index);
    storage->startSection(section.c_str());
    storage->writeIntForKey("m_faceID", static_cast<uint64_t>(m_faceID));
    storage->writeStringForKey("m_name", m_name, kNameSize);
    storage->writeStringForKey("m_description", m_description, kDescriptionSize);
    writeEach(storage, m_subCategories);
    writeEach(storage, m_descriptions);
    storage->endSection(section.c_str());
}
