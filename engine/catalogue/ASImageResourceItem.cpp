/*
 * Holds the images of one icon as a list of ASImageInfo pointers, one reference each, and persists
 * them. addASImageInfo keeps one entry per state by merging a new info into a listed one, and
 * lookups scan the list and return the first match. removeImagesOutside prunes entries whose byte
 * range falls outside the blob, keeping the rest in order. The destructor releases every entry
 * through clearAllItem.
 */
#include "ASImageResourceItem.h"

#include <algorithm>

#include "ASImageInfo.h"
#include "ASStorage.h"

namespace {
const char* const kClassName = "ASImageResourceItem";
}

ASImageResourceItem::ASImageResourceItem() = default;

ASImageResourceItem::ASImageResourceItem(int dataFormat, int64_t resID)
    : m_resID(resID), m_dataFormat(dataFormat)
{
}

ASImageResourceItem::ASImageResourceItem(const ASImageResourceItem& other)
    : ASObject(other), ASStorageObject(other), m_resID(other.m_resID), m_dataFormat(other.m_dataFormat)
{
}

ASImageResourceItem::~ASImageResourceItem() { clearAllItem(); }

void ASImageResourceItem::addASImageInfo(ASImageInfo* info)
{
    if (!info)
        return;
    // The state is the merge key, so the list gets no second image of a state through this path.
    ASImageInfo* listed = getImageWith(info->getState());
    if (!listed) {
        m_infos.push_back(info);
        return;
    }
    // Returning here, before the release below, keeps the listed object alive.
    if (listed == info)
        return;
    listed->setWidth(info->getWidth());
    listed->setHeight(info->getHeight());
    listed->setState(info->getState());
    // The listed entry stays in place, so its position in the list and its offset and length are
    // kept.
    info->release();
}

ASImageInfo* ASImageResourceItem::bestImageForSize(int, int) const
{
    return m_infos.empty() ? nullptr : m_infos.front();
}

ASImageInfo* ASImageResourceItem::getImageWith(int state) const
{
    for (ASImageInfo* info : m_infos) {
        if (info->getState() == state)
            return info;
    }
    return nullptr;
}

// Returned by value, so a caller may loop over the snapshot while the item's own list changes.
std::vector<ASImageInfo*> ASImageResourceItem::getImgInfoList() const { return m_infos; }

void ASImageResourceItem::clearAllItem()
{
    for (ASImageInfo* info : m_infos)
        info->release();
    m_infos.clear();
}

void ASImageResourceItem::removeImagesOutside(uint64_t blobSize)
{
    auto outside = [blobSize](const ASImageInfo* info) {
        // Testing the offset first and then comparing the length with blobSize minus offset never
        // adds offset and length, so nothing wraps. With blobSize 100: offset 90 and length 10 is
        // kept, offset 90 and length 20 is dropped, and offset 150 is dropped.
        return info->getOffsetInStorage() > blobSize || info->getLengthOfStorage() > blobSize - info->getOffsetInStorage();
    };
    // stable_partition moves the kept infos to the front in their old order and leaves the dropped
    // ones at the tail.
    auto doomed = std::stable_partition(m_infos.begin(), m_infos.end(),
                                        [&outside](const ASImageInfo* info) { return !outside(info); });
    // The references must be released before erase, which drops only the pointers.
    for (auto it = doomed; it != m_infos.end(); ++it)
        (*it)->release();
    m_infos.erase(doomed, m_infos.end());
}

bool ASImageResourceItem::readFromStorage(ASStorage* storage, int index)
{
    const std::string section = sectionName(kClassName, index);
    if (!storage || !storage->startReadSection(section.c_str()))
        return false;
    m_resID = static_cast<int64_t>(storage->readIntForKey("m_resID"));
    m_dataFormat = static_cast<int>(storage->readIntForKey("m_dataFormat"));
    // The list is not cleared first, so reading into an item that already has images appends to
    // them.
    readEach(storage, m_infos);
    storage->endReadSection(section.c_str());
    return true;
}

void ASImageResourceItem::writeToStorage(ASStorage* storage, int index)
{
    if (!storage)
        return;
    const std::string section = sectionName(kClassName, index);
    storage->startSection(section.c_str());
    storage->writeIntForKey("m_resID", static_cast<uint64_t>(m_resID));
    storage->writeIntForKey("m_dataFormat", static_cast<uint64_t>(static_cast<int64_t>(m_dataFormat)));
    writeEach(storage, m_infos);
    storage->endSection(section.c_str());
}
