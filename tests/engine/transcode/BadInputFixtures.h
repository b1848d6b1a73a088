#pragma once

// Damaged and odd inputs made once per build with the ffmpeg command line,
// for the bad-input tests of the engine and of quenra-cli.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "QuenraTestMedia.h"
#include "TranscodeTestKit.h"

namespace badinput {

using transcodetest::runTool;

// Runs ffmpeg with `arguments`; true when it succeeded.
inline bool ffmpeg(const QStringList& arguments)
{
    QProcess process;
    process.start("ffmpeg", QStringList{ "-v", "error", "-y" } + arguments);
    return process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Byte position and size of every video packet of `path`.
inline std::vector<std::pair<qint64, qint64>> videoPackets(const QString& path)
{
    const QByteArray csv = runTool("ffprobe", { "-v", "error", "-select_streams", "v", "-show_entries",
                                                "packet=pos,size", "-of", "csv=p=0", path });
    std::vector<std::pair<qint64, qint64>> packets;
    for (const QByteArray& line : csv.split('\n')) {
        const QList<QByteArray> fields = line.trimmed().split(',');
        if (fields.size() == 2)
            packets.emplace_back(fields[1].toLongLong(), fields[0].toLongLong());
    }
    return packets;
}

// Makes `name` in the test media folder once: `make` writes the file given to
// it, which is renamed into place only when complete, so that test programs
// running at the same time never see half a fixture.
inline std::string fixture(const QString& name, const std::function<bool(const QString&)>& make)
{
    const QString path = QString::fromStdString(QuenraTestMedia::directory()) + "/" + name;
    if (QFileInfo::exists(path))
        return path.toStdString();
    const QString partial = path + QStringLiteral(".%1.part").arg(QCoreApplication::applicationPid());
    if (!make(partial) || !(QFile::rename(partial, path) || QFileInfo::exists(path))) {
        QFile::remove(partial);
        ADD_FAILURE() << "could not make " << name.toStdString();
        return {};
    }
    return path.toStdString();
}

// 2 s of 160x120 H.264 at 25 fps in one group of pictures (a key frame only
// at the start), optionally with a tone; the length prefix of the video
// packets chosen by `damage` (by packet number) is overwritten so that the
// decoder refuses those packets as invalid.
inline std::string h264Clip(const QString& name, bool withAudio, const std::function<bool(int)>& damage)
{
    return fixture(name, [&](const QString& out) {
        QStringList arguments{ "-f", "lavfi", "-i", "testsrc=s=160x120:r=25:d=2" };
        if (withAudio)
            arguments << QStringList{ "-f", "lavfi", "-i", "sine=d=2", "-c:a", "aac" };
        arguments << QStringList{ "-c:v", "libx264", "-g", "1000", "-bf", "0", "-pix_fmt", "yuv420p", "-f", "mp4", out };
        if (!ffmpeg(arguments))
            return false;
        const auto packets = videoPackets(out);
        QFile file(out);
        if (packets.size() != 50 || !file.open(QIODevice::ReadWrite))
            return false;
        for (int k = 0; k < static_cast<int>(packets.size()); ++k) {
            if (!damage(k))
                continue;
            file.seek(packets[k].first);
            file.write("\xff\xff\xff\xff", 4);
        }
        return true;
    });
}

inline std::string intactClip() { return h264Clip("badinput-intact.mp4", false, [](int) { return false; }); }
inline std::string oneDamagedPacket() { return h264Clip("badinput-one-damaged.mp4", false, [](int k) { return k == 12; }); }
inline std::string allVideoDamaged() { return h264Clip("badinput-all-damaged.mp4", false, [](int) { return true; }); }
inline std::string videoDamagedWithSound()
{
    return h264Clip("badinput-all-damaged-with-sound.mp4", true, [](int) { return true; });
}

// 2 s of video and sound whose timestamps jump an hour ahead after 1 s: a
// conversion of it runs for a long time.
inline std::string hourJump()
{
    return fixture("badinput-hour-jump.ts", [](const QString& out) {
        return ffmpeg({ "-f", "lavfi", "-i", "testsrc=s=160x120:r=25:d=2", "-f", "lavfi", "-i", "sine=d=2", "-c:v",
                        "mpeg2video", "-c:a", "mp2", "-bsf:v", "setts=ts=TS+if(gte(N\\,25)\\,3600*90000\\,0)",
                        "-bsf:a", "setts=ts=TS+if(gte(N\\,40)\\,3600*90000\\,0)", "-f", "mpegts", out });
    });
}

} // namespace badinput
