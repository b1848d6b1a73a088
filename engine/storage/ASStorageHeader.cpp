/*
 * Constructs a fresh header holding the current version, placeholder table offset and magic.
 */
#include "ASStorageHeader.h"

ASStorageHeader::ASStorageHeader()
    : m_version(kVersion), m_padOffset(kPlaceholderTableOffset), m_file{'f', 'c', 'f', 'g'}
{
}

ASStorageHeader::~ASStorageHeader() = default;
