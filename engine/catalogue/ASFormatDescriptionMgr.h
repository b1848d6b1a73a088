#pragma once

#include "ASObject.h"
#include "ASStorageObject.h"

class ASFormatDescriptionCategory;
class ASImageResourceMgr;

// The preset catalogue: a root category (owned) holding the tree, plus the
// icon index it is read and written with. The image manager is used, not
// owned, and may be null (no icons).
//
// Persisted as the section "ASFormatDescriptionMgr_<index>" holding the root
// as "ASFormatDecriptionCategory_0" and the icon index as
// "ASImageResourceMgr_0". The catalogue file "format.fcfg" is manager 0.
//
// Typical reader:
//   ASStorageIO* io = new ASStorageFileIO("format.fcfg", false);
//   ASStorage* storage = new ASStorage(io);
//   io->release();
//   ASImageResourceStorage blob("format.res");
//   ASImageResourceMgr images(blob);
//   ASFormatDescriptionMgr catalogue(&images);
//   catalogue.readFromStorage(storage, 0);
//   storage->release();
class ASFormatDescriptionMgr : public ASObject, public ASStorageObject {
public:
    // An empty root: no super category, empty texts, face ID 0.
    explicit ASFormatDescriptionMgr(ASImageResourceMgr* resourceMgr);
    ~ASFormatDescriptionMgr() override;

    ASFormatDescriptionMgr(const ASFormatDescriptionMgr&) = delete;
    ASFormatDescriptionMgr& operator=(const ASFormatDescriptionMgr&) = delete;

    void setResourceMgr(ASImageResourceMgr* resourceMgr) { m_resourceMgr = resourceMgr; }
    // Borrowed; may be null.
    ASImageResourceMgr* getResourceMgr() const { return m_resourceMgr; }
    // Borrowed; never null.
    ASFormatDescriptionCategory* getRootCategory() const { return m_root; }

    // Appends to this root a copy of each sub-category of the other root
    // (their super category becomes this root) and of each of its presets.
    void addASFormatDescriptionMgr(ASFormatDescriptionMgr* other);

    // Absent section: false. Reads the root into the existing root (so its
    // lists are appended to) and, when an image manager is set, the icon index.
    bool readFromStorage(ASStorage* storage, int index) override;
    void writeToStorage(ASStorage* storage, int index) override;

private:
    ASImageResourceMgr* m_resourceMgr;
    ASFormatDescriptionCategory* m_root;
};
