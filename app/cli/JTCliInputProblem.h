#pragma once

#include <QString>

// Why `path` cannot be an input, in the system's words ("No such file or
// directory", "is a folder", "is not a regular file" for a FIFO, device or
// socket, "File name too long", "Permission denied"), or an empty text when
// it is a regular file that can be read. Nothing but a regular file is opened.
QString JTCliInputProblem(const QString& path);

// Why the engine could not open an input that is a readable file: FFmpeg's
// text for `error` (a negative code from openIOSource), or a general phrase.
QString JTCliOpenProblem(int error);
