/*
 * Turns the clip's fields into one ffmpeg command line with two lavfi inputs, a test pattern and a
 * sine tone, encoded to the output path, and runs it through measure().
 */
#include "BenchClip.h"

#include "BenchMeasure.h"

BenchClip BenchClip::conversionSource()
{
    BenchClip clip;
    clip.videoBitRate = "8M";
    clip.audioBitRate = "192k";
    return clip;
}

QStringList BenchClip::arguments(const QString& path) const
{
    const QString duration = QString::number(seconds);
    // With the defaults the video input reads "testsrc2=size=1920x1080:rate=25:duration=20". Both
    // inputs last the same number of seconds.
    QStringList words = { "-hide_banner", "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                          QString("%1=size=%2x%3:rate=%4:duration=%5").arg(pattern).arg(width).arg(height).arg(fps)
                              .arg(duration),
                          "-f", "lavfi", "-i",
                          QString("sine=frequency=440:sample_rate=%1:duration=%2").arg(sampleRate).arg(duration),
                          "-c:v", "libx264", "-preset", preset };
    if (!videoBitRate.isEmpty())
        words << "-b:v" << videoBitRate;
    if (keyInterval > 0)
        words << "-g" << QString::number(keyInterval);
    words << "-pix_fmt" << "yuv420p" << "-c:a" << "aac";
    if (!audioBitRate.isEmpty())
        words << "-b:a" << audioBitRate;
    if (channels > 0)
        words << "-ac" << QString::number(channels);
    if (shortest)
        words << "-shortest";
    // moreOptions follow the built output options, and the path comes last, since ffmpeg applies
    // output options only to the file that follows them.
    return words + moreOptions + QStringList{ path };
}

bool BenchClip::make(const QString& path) const
{
    // ok is true only where ffmpeg exited with status 0. Its error stream is not discarded, so
    // failures show on stderr.
    return measure(QStringList{ "ffmpeg" } + arguments(path), BenchOutput::ErrorsShown).ok;
}
