/*
 * Tells what kind of entry a user-given name is by asking the file system for its status, never by
 * opening it. `problem()`, `isOtherThanFile()` and `streamingKind()` each look the name up once
 * through `statusOf()`; `fs::status` follows links. `problem()` and `streamingKind()` then turn
 * the type into the user's words through `streamingKindOf()`.
 */
#include "ASLocalFile.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

fs::file_status statusOf(const char* path, std::error_code* error)
{
    // A null or empty name is answered as a missing entry without asking the file system, so
    // `error` stays clear for it.
    if (!path || !*path)
        return fs::file_status(fs::file_type::not_found);
    return fs::status(fs::u8path(path), *error);
}

const char* streamingKindOf(fs::file_type type)
{
    switch (type) {
    case fs::file_type::fifo:
        return "a FIFO";
    case fs::file_type::socket:
        return "a socket";
    case fs::file_type::character:
        return "a character device";
    case fs::file_type::block:
        return "a block device";
    default:
        return nullptr;
    }
}

} // namespace

std::string ASLocalFile::problem(const char* path)
{
    if (!path || !*path)
        return "an empty name is no file";
    std::error_code error;
    const fs::file_type type = statusOf(path, &error).type();
    if (const char* kind = streamingKindOf(type))
        return std::string("is ") + kind + ", not a regular file";
    switch (type) {
    case fs::file_type::regular:
        return std::string();
    case fs::file_type::not_found:
        return "does not exist";
    case fs::file_type::directory:
        return "is a folder, not a file";
    default:
        // Types with no wording of their own fall back to the system's text when the lookup
        // failed.
        return error ? error.message() : "is not a regular file";
    }
}

bool ASLocalFile::isOtherThanFile(const char* path)
{
    std::error_code error;
    const fs::file_type type = statusOf(path, &error).type();
    // Types `none` and `not_found` are both treated as "nothing there", so a failed lookup is
    // never reported as some other entry.
    return type != fs::file_type::regular && type != fs::file_type::not_found && type != fs::file_type::none;
}

const char* ASLocalFile::streamingKind(const char* path, bool blockDeviceAllowed)
{
    std::error_code error;
    const fs::file_type type = statusOf(path, &error).type();
    // A failed lookup gives null, as a missing name does.
    if (error || (blockDeviceAllowed && type == fs::file_type::block))
        return nullptr;
    return streamingKindOf(type);
}
