#include "ASLocalFile.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

fs::file_status statusOf(const char* path, std::error_code* error)
{
    if (!path || !*path)
        return fs::file_status(fs::file_type::not_found);
    return fs::status(fs::u8path(path), *error);
}

} // namespace

std::string ASLocalFile::problem(const char* path)
{
    if (!path || !*path)
        return "an empty name is no file";
    std::error_code error;
    switch (statusOf(path, &error).type()) {
    case fs::file_type::regular:
        return std::string();
    case fs::file_type::not_found:
        return "does not exist";
    case fs::file_type::directory:
        return "is a folder, not a file";
    case fs::file_type::fifo:
        return "is a FIFO, not a regular file";
    case fs::file_type::character:
        return "is a character device, not a regular file";
    case fs::file_type::block:
        return "is a block device, not a regular file";
    case fs::file_type::socket:
        return "is a socket, not a regular file";
    default:
        return error ? error.message() : "is not a regular file";
    }
}

bool ASLocalFile::isOtherThanFile(const char* path)
{
    std::error_code error;
    const fs::file_type type = statusOf(path, &error).type();
    return type != fs::file_type::regular && type != fs::file_type::not_found && type != fs::file_type::none;
}
