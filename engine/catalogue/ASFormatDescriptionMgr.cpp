/*
 * Keeps the catalogue's root category, created here with no super category and released in the
 * destructor, together with a given ASImageResourceMgr that it does not release. Reading and
 * writing nest the root's section, then the resource manager's, both at index 0, inside this
 * manager's own section.
 */
#include "ASFormatDescriptionMgr.h"

#include "ASFormatDescriptionCategory.h"
#include "ASImageResourceMgr.h"
#include "ASStorage.h"

namespace {
const char* const kClassName = "ASFormatDescriptionMgr";
}

ASFormatDescriptionMgr::ASFormatDescriptionMgr(ASImageResourceMgr* resourceMgr)
    : m_resourceMgr(resourceMgr), m_root(new ASFormatDescriptionCategory(nullptr))
{
}

ASFormatDescriptionMgr::~ASFormatDescriptionMgr() { m_root->release(); }

void ASFormatDescriptionMgr::addASFormatDescriptionMgr(ASFormatDescriptionMgr* other)
{
    // Appends copies of the other root's children; the other manager stays unchanged.
    if (other)
        m_root->combineCategory(other->m_root);
}

bool ASFormatDescriptionMgr::readFromStorage(ASStorage* storage, int index)
{
    const std::string section = sectionName(kClassName, index);
    if (!storage || !storage->startReadSection(section.c_str()))
        return false;
    m_root->readFromStorage(storage, 0);
    if (m_resourceMgr)
        m_resourceMgr->readFromStorage(storage, 0);
    storage->endReadSection(section.c_str());
    return true;
}

void ASFormatDescriptionMgr::writeToStorage(ASStorage* storage, int index)
{
    if (!storage)
        return;
    const std::string section = sectionName(kClassName, index);
    storage->startSection(section.c_str());
    m_root->writeToStorage(storage, 0);
    if (m_resourceMgr)
        m_resourceMgr->writeToStorage(storage, 0);
    storage->endSection(section.c_str());
}
