#pragma once

// A benchmark's input: ffmpeg's lavfi test pattern with a 440 Hz tone,
// encoded to H.264/AAC by the ffmpeg command line. Set the fields, then
// make(); the defaults are a 20 s 1920x1080 25 fps stereo clip.

#include <QString>
#include <QStringList>

struct BenchClip {
    QString pattern = "testsrc2";
    int width = 1920;
    int height = 1080;
    int fps = 25;
    int seconds = 20;
    QString preset = "veryfast";
    QString videoBitRate; // as ffmpeg reads it ("8M"); empty: x264's own rate control
    int keyInterval = 0;  // frames; 0: x264's own choice
    QString audioBitRate; // ("192k"); empty: the encoder's default
    int sampleRate = 48000;
    int channels = 2;     // 0: the tone's single channel
    bool shortest = true; // "-shortest": end with the shorter stream
    QStringList moreOptions; // further output options, placed before the file

    // The 20 s 1080p source the conversion benchmarks start from, at a rate
    // high enough that decoding it weighs as a camera's file would.
    static BenchClip conversionSource();

    // The ffmpeg arguments (without the program) that write the clip to `path`.
    QStringList arguments(const QString& path) const;

    // Writes the clip to `path`, overwriting it; ffmpeg's errors reach stderr.
    bool make(const QString& path) const;
};
