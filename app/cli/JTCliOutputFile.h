#pragma once

#include <QString>

// -o/--output FILE: the name of the one output of a conversion. The file
// takes the preset's extension (added when FILE has none) and is never an
// existing file.
class JTCliOutputFile {
public:
    enum Check {
        Usable,
        // FILE ends in another extension than the preset writes.
        WrongExtension,
        // FILE exists; nothing is ever replaced.
        Exists,
        // The folder for FILE cannot be made.
        NoFolder,
    };

    // Checks `file` for a preset writing `extension` files; `path` receives
    // the name to write (with the extension added), `problem` what is
    // wrong. Makes the file's folder when it is missing.
    static Check check(const QString& file, const QString& extension, QString* path, QString* problem);
};
