#pragma once

#include <QString>

// Why `path` cannot be an input, in the system's words ("No such file or
// directory", "is a folder, not a file", "is a FIFO, not a regular file",
// "File name too long", "Permission denied"), or an empty text when it is a
// regular file that can be read. Never opens anything but a regular file.
QString JTCliInputProblem(const QString& path);

// Why the engine could not open an input that is a readable file: FFmpeg's
// text for `error` (a negative code from openIOSource), or a general phrase.
QString JTCliOpenProblem(int error);
