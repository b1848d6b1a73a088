#pragma once

#include <QString>

// The line --json writes when a job of convert or watch has ended, beside
// the progress events, with the keys a scheduler's log needs:
//
//   {"input":"a.mp4","output":"/out/a.mp4.mkv","status":"done","reason":null,"seconds":4.2}
//
// status is done, failed, stopped or skipped (not started: its output
// exists already with --skip-done, or a stop came first).
QString JTCliJobResultLine(const QString& input, const QString& output, const QString& status, const QString& reason,
                           double seconds);
