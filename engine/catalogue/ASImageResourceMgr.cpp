/*
 * Maps resource IDs to icon items and hands byte work to the blob store it points to, which is
 * never null since it comes from a reference. addImage appends an image's bytes at the blob's
 * current end and records that offset in the info. removeImageWith cuts bytes from the blob and
 * then shifts the offsets of every listed image that lay after the cut. Reading appends items and
 * prunes the images of each newly read item against the blob's size. Items are found by a linear
 * scan in which the first match wins, and the destructor releases each one.
 */
#include "ASImageResourceMgr.h"

#include <algorithm>

#include "ASImageInfo.h"
#include "ASImageResourceItem.h"
#include "ASImageResourceStorage.h"
#include "ASStorage.h"

namespace {
const char* const kClassName = "ASImageResourceMgr";
}

ASImageResourceMgr::ASImageResourceMgr(ASImageResourceStorage& blob) : m_blob(&blob) {}

ASImageResourceMgr::~ASImageResourceMgr()
{
    for (ASImageResourceItem* item : m_items)
        item->release();
}

int ASImageResourceMgr::getItemsNum() const { return static_cast<int>(m_items.size()); }

ASImageResourceItem* ASImageResourceMgr::getItemWithIndex(int index) const
{
    if (index < 0 || index >= getItemsNum())
        return nullptr;
    return m_items[static_cast<size_t>(index)];
}

ASImageResourceItem* ASImageResourceMgr::getItemWithID(int64_t resID) const
{
    for (ASImageResourceItem* item : m_items) {
        if (item->getResID() == resID)
            return item;
    }
    return nullptr;
}

int ASImageResourceMgr::readImageWith(char* buffer, uint64_t length, uint64_t offset)
{
    // Values above INT64_MAX would turn negative when cast. Such a request reads nothing and still
    // returns 0.
    if (length > static_cast<uint64_t>(INT64_MAX) || offset > static_cast<uint64_t>(INT64_MAX))
        return 0;
    m_blob->readImage(buffer, static_cast<int64_t>(length), static_cast<int64_t>(offset));
    return 0;
}

int64_t ASImageResourceMgr::addImage(const char* data, ASImageInfo* info, int dataFormat, int64_t resID)
{
    if (!info)
        return -1;
    ASImageResourceItem* item = getItemWithID(resID);
    if (!item) {
        // The new item is created with one reference, which the list now holds. Its ID comes from
        // the count, so with three items listed it gets ID 4.
        item = new ASImageResourceItem(dataFormat, static_cast<int64_t>(m_items.size()) + 1);
        m_items.push_back(item);
    }
    // The end offset is taken before the append, so it is the image's first byte: with a 500-byte
    // blob and a 200-byte image, the offset is 500 and the end moves to 700.
    info->setOffsetInStorage(static_cast<uint64_t>(m_blob->endOffset()));
    // The byte count comes from the info, so the caller must set its length before calling.
    m_blob->storageImage(data, static_cast<int64_t>(info->getLengthOfStorage()));
    // This call may release info when an image of its state is listed, so the caller must not use
    // info afterwards.
    item->addASImageInfo(info);
    return item->getResID();
}

void ASImageResourceMgr::removeImageWith(uint64_t length, uint64_t offset)
{
    if (length > static_cast<uint64_t>(INT64_MAX) || offset > static_cast<uint64_t>(INT64_MAX))
        return;
    const int64_t before = m_blob->endOffset();
    m_blob->removeImage(static_cast<int64_t>(length), static_cast<int64_t>(offset));
    // The change in end offset is measured instead of trusting length, because the blob clips the
    // range to its file size. A 1000-byte file cut at 900 for 300 bytes loses 100 bytes, so
    // removed is 100.
    const uint64_t removed = static_cast<uint64_t>(std::max<int64_t>(0, before - m_blob->endOffset()));
    // No bytes were cut (no file, an offset past the end, or an empty range), so no offset moves.
    if (removed == 0)
        return;
    for (ASImageResourceItem* item : m_items) {
        // Iterates a copy of each item's list.
        for (ASImageInfo* info : item->getImgInfoList()) {
            const uint64_t at = info->getOffsetInStorage();
            // Images at or before the cut start keep their offsets.
            if (at <= offset)
                continue;
            // An image that began inside the removed range now begins where it was cut.
            info->setOffsetInStorage(at - offset >= removed ? at - removed : offset);
        }
    }
}

void ASImageResourceMgr::removeImageWithID(int64_t resID)
{
    // Survivors keep their order at the front, and every item with the ID is moved to the tail.
    auto doomed = std::stable_partition(m_items.begin(), m_items.end(),
                                        [resID](const ASImageResourceItem* item) { return item->getResID() != resID; });
    for (auto it = doomed; it != m_items.end(); ++it)
        (*it)->release();
    m_items.erase(doomed, m_items.end());
}

void ASImageResourceMgr::dropImagesOutsideBlob(ASImageResourceItem* item) const
{
    // Without a file there is no blob to measure against, and reads do nothing anyway.
    if (m_blob->getPathFile())
        item->removeImagesOutside(static_cast<uint64_t>(std::max<int64_t>(0, m_blob->endOffset())));
}

bool ASImageResourceMgr::readFromStorage(ASStorage* storage, int index)
{
    const std::string section = ASStorageObject::sectionName(kClassName, index);
    if (!storage || !storage->startReadSection(section.c_str()))
        return false;
    // Items held before this read have already been checked, so only the new ones from this index
    // on are pruned.
    const size_t firstRead = m_items.size();
    ASStorageObject::readEach(storage, m_items);
    for (size_t k = firstRead; k < m_items.size(); ++k)
        dropImagesOutsideBlob(m_items[k]);
    storage->endReadSection(section.c_str());
    return true;
}

void ASImageResourceMgr::writeToStorage(ASStorage* storage, int index)
{
    if (!storage)
        return;
    const std::string section = ASStorageObject::sectionName(kClassName, index);
    storage->startSection(section.c_str());
    ASStorageObject::writeEach(storage, m_items);
    storage->endSection(section.c_str());
}
