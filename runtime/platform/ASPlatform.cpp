#include "ASPlatform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif
#endif

QString ASPlatform::executableName(const QString& baseName)
{
#ifdef _WIN32
    return baseName.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive) ? baseName : baseName + QLatin1String(".exe");
#else
    return baseName;
#endif
}

QString ASPlatform::programDirectory()
{
    if (!QCoreApplication::instance())
        return QString();
    return QCoreApplication::applicationDirPath();
}

QString ASPlatform::findTool(const QString& baseName)
{
    const QString name = executableName(baseName);
    const QString ownFolder = programDirectory();
    if (!ownFolder.isEmpty()) {
        const QFileInfo local(QDir(ownFolder).filePath(name));
        if (local.isFile() && local.isExecutable())
            return local.absoluteFilePath();
    }
    return QStandardPaths::findExecutable(name);
}

bool ASPlatform::showInFileManager(const QString& path)
{
    const QFileInfo info(path);
#ifdef _WIN32
    return QProcess::startDetached(QStringLiteral("explorer"),
                                   {QStringLiteral("/select,") + QDir::toNativeSeparators(info.absoluteFilePath())});
#else
    // The freedesktop file-manager interface selects the file where a file
    // manager offers it; otherwise the folder that holds it is opened. Asking
    // may start the file manager first, which takes seconds, so the question
    // and its fallback run in a detached shell and the caller never waits.
    const QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    const QString folderUri = QUrl::fromLocalFile(folder).toString();
    const QString dbusSend = QStandardPaths::findExecutable(QStringLiteral("dbus-send"));
    if (!info.exists() || info.isDir() || dbusSend.isEmpty())
        return QProcess::startDetached(QStringLiteral("xdg-open"), {folderUri});
    // dbus-send splits an array at its commas, so a comma in the name is
    // written the way a URI may write it anyway.
    const QString fileUri = QUrl::fromLocalFile(info.absoluteFilePath()).toString().replace(QLatin1Char(','),
                                                                                         QLatin1String("%2C"));
    // The paths reach the shell as arguments, never as part of its script.
    const QString script = QStringLiteral(
        "\"$0\" --session --print-reply --reply-timeout=2000 --dest=org.freedesktop.FileManager1 "
        "--type=method_call /org/freedesktop/FileManager1 org.freedesktop.FileManager1.ShowItems "
        "\"array:string:$1\" string: >/dev/null 2>&1 || exec xdg-open \"$2\"");
    return QProcess::startDetached(QStringLiteral("/bin/sh"),
                                   {QStringLiteral("-c"), script, dbusSend, fileUri, folderUri});
#endif
}

void ASPlatform::debuggerOutput(const QString& line)
{
#ifdef _WIN32
    OutputDebugStringW(reinterpret_cast<const wchar_t*>((line + QLatin1Char('\n')).utf16()));
#else
    Q_UNUSED(line);
#endif
}

#ifndef _WIN32
namespace {

ASPlatform::RenameResult failed(QString* error)
{
    if (error)
        *error = QString::fromLocal8Bit(std::strerror(errno));
    return ASPlatform::RenameFailed;
}

// Where renameat2 is missing (old kernels, some file systems): a hard link
// fails on an existing name just as atomically. Where links are not
// possible either, an exclusive reservation of the name is replaced by the
// file; only our own empty reservation can be replaced then.
ASPlatform::RenameResult renameByLink(const QByteArray& from, const QByteArray& to, QString* error)
{
    if (::link(from.constData(), to.constData()) == 0) {
        ::unlink(from.constData());
        return ASPlatform::Renamed;
    }
    if (errno == EEXIST)
        return ASPlatform::NameTaken;
    if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP && errno != ENOSYS)
        return failed(error);
    const int reserved = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0644);
    if (reserved < 0)
        return errno == EEXIST ? ASPlatform::NameTaken : failed(error);
    ::close(reserved);
    if (::rename(from.constData(), to.constData()) == 0)
        return ASPlatform::Renamed;
    const ASPlatform::RenameResult result = failed(error);
    ::unlink(to.constData());
    return result;
}

} // namespace
#endif

ASPlatform::RenameResult ASPlatform::renameNoReplace(const QString& from, const QString& to, QString* error)
{
#ifdef _WIN32
    // Without MOVEFILE_REPLACE_EXISTING an existing name is never replaced.
    if (MoveFileExW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(from).utf16()),
                    reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(to).utf16()), 0))
        return Renamed;
    const DWORD code = GetLastError();
    if (code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS)
        return NameTaken;
    if (error)
        *error = QStringLiteral("system error %1").arg(code);
    return RenameFailed;
#else
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return Renamed;
    if (errno == EEXIST)
        return NameTaken;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP && errno != EOPNOTSUPP)
        return failed(error);
    return renameByLink(source, target, error);
#endif
}

bool ASPlatform::entryExists(const QString& path)
{
#ifdef _WIN32
    return GetFileAttributesW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(path).utf16()))
        != INVALID_FILE_ATTRIBUTES;
#else
    struct stat status;
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0;
#endif
}

#ifndef _WIN32
namespace {

// Whether the descriptor `fd` of process `pid` is open for writing, by its
// "flags:" line (octal open flags) in /proc.
bool descriptorWrites(const char* pid, const char* fd)
{
    const std::string path = std::string("/proc/") + pid + "/fdinfo/" + fd;
    FILE* info = std::fopen(path.c_str(), "r");
    if (!info)
        return false;
    char line[128];
    unsigned long flags = 0;
    bool found = false;
    while (!found && std::fgets(line, sizeof line, info))
        found = std::sscanf(line, "flags: %lo", &flags) == 1;
    std::fclose(info);
    return found && (flags & O_ACCMODE) != O_RDONLY;
}

bool processWrites(const char* pid, const struct stat& file)
{
    const std::string folder = std::string("/proc/") + pid + "/fd";
    DIR* descriptors = ::opendir(folder.c_str());
    if (!descriptors)
        return false;
    bool writes = false;
    while (!writes) {
        const dirent* entry = ::readdir(descriptors);
        if (!entry)
            break;
        const std::string link = folder + "/" + entry->d_name;
        struct stat target;
        if (entry->d_name[0] != '.' && ::stat(link.c_str(), &target) == 0 && target.st_dev == file.st_dev
            && target.st_ino == file.st_ino)
            writes = descriptorWrites(pid, entry->d_name);
    }
    ::closedir(descriptors);
    return writes;
}

bool anyProcessWrites(const struct stat& file)
{
    DIR* processes = ::opendir("/proc");
    if (!processes)
        return false;
    bool writes = false;
    while (!writes) {
        const dirent* entry = ::readdir(processes);
        if (!entry)
            break;
        if (entry->d_name[0] >= '0' && entry->d_name[0] <= '9')
            writes = processWrites(entry->d_name, file);
    }
    ::closedir(processes);
    return writes;
}

} // namespace
#endif

bool ASPlatform::isOpenForWriting(const QString& path)
{
#ifdef _WIN32
    // Sharing read access only fails while another handle may write.
    HANDLE handle = CreateFileW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(path).utf16()),
                                GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_SHARING_VIOLATION;
    CloseHandle(handle);
    return false;
#else
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat file;
    bool writes = false;
    if (::fstat(fd, &file) != 0) {
        writes = false;
    } else if (::fcntl(fd, F_SETLEASE, F_RDLCK) == 0) {
        ::fcntl(fd, F_SETLEASE, F_UNLCK);
    } else {
        writes = errno == EAGAIN || anyProcessWrites(file);
    }
    ::close(fd);
    return writes;
#endif
}

void ASPlatform::makeChildTool(QProcess& process)
{
#ifdef _WIN32
    Q_UNUSED(process);
#else
    const pid_t parent = ::getpid();
    // Runs in the child between fork and exec: only async-signal-safe calls.
    process.setChildProcessModifier([parent] {
        ::setpgid(0, 0);
#ifdef __linux__
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // We may have died before the request was in place.
        if (::getppid() != parent)
            ::_exit(127);
#endif
    });
#endif
}

bool ASPlatform::endProcessGroup(qint64 pid, bool force)
{
#ifdef _WIN32
    Q_UNUSED(pid);
    Q_UNUSED(force);
    return false;
#else
    // Never a broad target: 0 and 1 would be our own group and everything.
    if (pid <= 1)
        return false;
    return ::kill(-pid_t(pid), force ? SIGKILL : SIGTERM) == 0;
#endif
}

bool ASPlatform::isProcessRunning(qint64 pid)
{
    if (pid <= 0)
        return false;
#ifdef _WIN32
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(pid));
    if (!process)
        return GetLastError() == ERROR_ACCESS_DENIED;
    DWORD code = 0;
    const bool running = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
    CloseHandle(process);
    return running;
#else
    // Signal 0 only asks; a process of another user refuses it but exists.
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
#endif
}
