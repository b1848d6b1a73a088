#pragma once

#include <cstdint>
#include <vector>

#include "ASObject.h"
#include "ASStorageObject.h"

class ASImageInfo;
class ASImageResourceItem;
class ASImageResourceStorage;

// The icon index: for every resource ID, which images exist and where their
// bytes lie in the blob. The index itself is persisted in the catalogue file
// ("ASImageResourceMgr_0" inside "ASFormatDescriptionMgr_0"); the bytes live
// in the blob store, which the manager uses but does not own (it must
// outlive the manager). The manager holds one reference on each item.
//
// Persisted as the section "ASImageResourceMgr_<index>" holding the items
// "ASImageResourceItem_0", "ASImageResourceItem_1", ...
class ASImageResourceMgr : public ASObject, public ASStorageObject {
public:
    explicit ASImageResourceMgr(ASImageResourceStorage& blob);
    ~ASImageResourceMgr() override;

    ASImageResourceMgr(const ASImageResourceMgr&) = delete;
    ASImageResourceMgr& operator=(const ASImageResourceMgr&) = delete;

    int getItemsNum() const;
    // Borrowed; null off the list.
    ASImageResourceItem* getItemWithIndex(int index) const;
    // The first item with that resource ID, borrowed; null when none.
    ASImageResourceItem* getItemWithID(int64_t resID) const;

    // Copies `length` bytes of the blob at `offset` into `buffer` (sized by
    // the caller from getLengthOfStorage()). Returns 0.
    int readImageWith(char* buffer, uint64_t length, uint64_t offset);

    // Appends info->getLengthOfStorage() bytes of `data` to the blob, records
    // their offset in `info` and adds `info` (taking over the caller's
    // reference) to the item with resource ID `resID`. When no item has that
    // ID a new one is made whose ID is the item count plus one, not `resID`.
    // Returns the ID of the item the image went to; -1 for a null info.
    int64_t addImage(const char* data, ASImageInfo* info, int dataFormat, int64_t resID);

    // Cuts [offset, offset + length) out of the blob and moves every image
    // lying after `offset` down by the bytes removed. The images of the
    // removed range stay listed.
    void removeImageWith(uint64_t length, uint64_t offset);
    // Releases and removes every item with that resource ID.
    void removeImageWithID(int64_t resID);

    // Absent section: false. Appends the stored items. An image whose byte
    // range does not lie wholly inside the blob (a damaged or foreign index)
    // is not kept, so callers never size a buffer from a bogus length.
    bool readFromStorage(ASStorage* storage, int index) override;
    void writeToStorage(ASStorage* storage, int index) override;

private:
    // Drops the images of `item` that lie outside the blob.
    void dropImagesOutsideBlob(ASImageResourceItem* item) const;

    ASImageResourceStorage* m_blob;
    std::vector<ASImageResourceItem*> m_items;
};
