/*
 * Asks ffprobe and ffmpeg about a produced file, or reads x264's settings text straight from its
 * bytes. This lets a benchmark repeat an encoder's choices and compare two outputs.
 */
#include "BenchProbe.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

QJsonObject probeStreams(const QString& path)
{
    QProcess process;
    process.start("ffprobe", { "-v", "error", "-show_streams", "-of", "json", path });
    // Waits at most 60 s. Output that is missing or not JSON yields an empty object.
    process.waitForFinished(60000);
    return QJsonDocument::fromJson(process.readAllStandardOutput()).object();
}

QJsonObject streamOf(const QJsonObject& probed, const QString& type)
{
    for (const QJsonValue& stream : probed.value("streams").toArray()) {
        if (stream.toObject().value("codec_type").toString() == type)
            return stream.toObject();
    }
    return {};
}

long x264BitRate(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    // x264 writes its settings once, near the start of the stream.
    const QByteArray bytes = file.read(4 * 1024 * 1024);
    const int header = bytes.indexOf("x264 - core");
    const int key = header < 0 ? -1 : bytes.indexOf(" bitrate=", header);
    // A bitrate key more than 4096 bytes past the header is taken as not belonging to it.
    if (key < 0 || key - header > 4096)
        return 0;
    // The 9 skips " bitrate=" itself, and the number runs up to the next space. For example, "
    // bitrate=3250 ratetol" gives 3250, times 1000 is 3250000.
    return bytes.mid(key + 9, 12).split(' ').first().toLong() * 1000;
}

bool sameStream(const QJsonObject& one, const QJsonObject& other)
{
    if (one.isEmpty() || other.isEmpty())
        return false;
    for (const char* key : { "codec_name", "bit_rate", "sample_rate", "channels" }) {
        // A key absent from both streams compares equal, so two video streams can pass without
        // sample_rate or channels.
        if (one.value(key) != other.value(key))
            return false;
    }
    return true;
}

QByteArray videoPacketDigest(const QString& path)
{
    QProcess process;
    process.start("ffmpeg", { "-v", "error", "-i", path, "-map", "0:v:0", "-c", "copy", "-f", "md5", "-" });
    process.waitForFinished(60000);
    // A failed or crashed ffmpeg gives an empty digest.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    return process.readAllStandardOutput().trimmed();
}
