#pragma once

#include <QString>
#include <QStringList>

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
    // FileManager1.ShowItems on Linux, waiting up to 2.5 s for its answer), or
    // else the folder that holds it.
    // Returns false when no file manager could be started.
    static bool showInFileManager(const QString& path);
    // One line for an attached debugger (Windows) or nothing elsewhere.
    static void debuggerOutput(const QString& line);
};
