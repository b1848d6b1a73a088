#pragma once

#include "ASObject.h"

#include <cstdint>

// The fixed start of a storage file: magic "fcfg", version, table offset.
class ASStorageHeader : public ASObject {
public:
    static constexpr uint64_t kVersion = 11;
    // Written as the table offset when a file is opened; endWrite() replaces it.
    static constexpr uint64_t kPlaceholderTableOffset = 123;

    ASStorageHeader();
    ~ASStorageHeader() override;

    uint64_t version() const { return m_version; }
    void setVersion(uint64_t version) { m_version = version; }
    // The entry table's file position.
    uint64_t padOffset() const { return m_padOffset; }
    void setPadOffset(uint64_t offset) { m_padOffset = offset; }
    // The four magic bytes; not NUL-terminated.
    const char* file() const { return m_file; }

private:
    uint64_t m_version;
    uint64_t m_padOffset;
    char m_file[4];
};
