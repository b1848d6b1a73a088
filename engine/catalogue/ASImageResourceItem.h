#pragma once

#include <cstdint>
#include <vector>

#include "ASObject.h"
#include "ASStorageObject.h"

class ASImageInfo;

// The images of one icon: a resource ID (a face ID of the preset catalogue),
// a data-format tag chosen by whoever built the blob (stored, never
// interpreted here) and one ASImageInfo per state. The item holds one
// reference on each of its infos.
//
// Persisted as the section "ASImageResourceItem_<index>": "m_resID",
// "m_dataFormat", then the infos "ASImageInfo_0", "ASImageInfo_1", ...
class ASImageResourceItem : public ASObject, public ASStorageObject {
public:
    // ID 0, format 0, no images.
    ASImageResourceItem();
    ASImageResourceItem(int dataFormat, int64_t resID);
    // Copies the ID and the format, not the images.
    ASImageResourceItem(const ASImageResourceItem& other);
    ASImageResourceItem& operator=(const ASImageResourceItem&) = delete;
    ~ASImageResourceItem() override;

    int64_t getResID() const { return m_resID; }
    int getDataFormat() const { return m_dataFormat; }

    // Takes over the caller's reference. When an image of the same state is
    // listed, that one takes the new width, height and state (its offset and
    // length stay) and `info` is released; else `info` is appended.
    void addASImageInfo(ASImageInfo* info);
    // The first listed image whatever the size asked for; null when there is
    // none. Borrowed.
    ASImageInfo* bestImageForSize(int width, int height) const;
    // The first image of that state, or null. Borrowed.
    ASImageInfo* getImageWith(int state) const;
    // A copy of the list; the pointers are borrowed.
    std::vector<ASImageInfo*> getImgInfoList() const;
    // Releases and removes every image.
    void clearAllItem();
    // Releases and removes the images whose bytes do not lie wholly within
    // the first `blobSize` bytes of the blob (a damaged index).
    void removeImagesOutside(uint64_t blobSize);

    // Absent section: false. Appends the stored images to the list.
    bool readFromStorage(ASStorage* storage, int index) override;
    void writeToStorage(ASStorage* storage, int index) override;

private:
    int64_t m_resID = 0;
    int m_dataFormat = 0;
    std::vector<ASImageInfo*> m_infos;
};
