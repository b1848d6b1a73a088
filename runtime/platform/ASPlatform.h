#pragma once

#include <QString>
#include <QStringList>

class QProcess;

// Everything that differs between Windows and other systems goes through here,
// so the rest of the code never tests the platform itself.
class ASPlatform {
public:
    // "yt-dlp" -> "yt-dlp.exe" on Windows, unchanged elsewhere.
    static QString executableName(const QString& baseName);
    // Folder of the running program, or an empty string before a
    // QCoreApplication exists and when the system cannot tell.
    static QString programDirectory();
    // Full path of an external tool: the program's own folder first, then PATH.
    // Empty when it is found nowhere.
    static QString findTool(const QString& baseName);
    // Opens the system file manager with the file selected (freedesktop
    // FileManager1.ShowItems on Linux), or else the folder that holds it.
    // Returns at once: the file manager is asked, and the folder opened in
    // its stead, by a process of its own. False when that process could not
    // be started.
    static bool showInFileManager(const QString& path);
    // One line for an attached debugger (Windows) or nothing elsewhere.
    static void debuggerOutput(const QString& line);

    enum RenameResult { Renamed, NameTaken, RenameFailed };
    // Gives the file `from` the name `to` in one step, unless some entry
    // (a file, a folder, a link, a dangling link included) already has that
    // name: then NameTaken and nothing changes. Never replaces anything.
    // RenameFailed with the system's reason in `error` otherwise.
    static RenameResult renameNoReplace(const QString& from, const QString& to, QString* error);
    // Whether any directory entry has this name; a link counts as itself,
    // whether or not its target exists.
    static bool entryExists(const QString& path);
    // Whether some process holds the file open for writing, so that it may
    // still grow. Linux asks for a read lease, which the kernel refuses
    // while a writer is open; where leases are not possible (another
    // user's file, some file systems) it looks through the open files of
    // the processes it may see. Windows asks to open the file with others
    // allowed to read only. False when the file cannot be looked at.
    static bool isOpenForWriting(const QString& path);

    // Call before process.start() for a helper program that must not
    // outlive us. On Linux it then leads a process group of its own, so that
    // endProcessGroup also reaches the programs it starts in turn (yt-dlp
    // starts ffmpeg), and it is killed when the thread that starts it ends,
    // which includes this process ending in any way, SIGKILL too
    // (PR_SET_PDEATHSIG): start it from a thread that outlives the run.
    // Nothing changes on Windows, where only a job object could tie a
    // program to ours: there a tool outlives a program that is killed.
    static void makeChildTool(QProcess& process);
    // Sends the end request (force false: SIGTERM) or the kill (SIGKILL) to
    // the process group led by `pid`, set up by makeChildTool. False when
    // there is no such group or the system has none (Windows): the caller
    // then ends the process itself.
    static bool endProcessGroup(qint64 pid, bool force);
    // Whether a process with this id exists (another user's too).
    static bool isProcessRunning(qint64 pid);
};
