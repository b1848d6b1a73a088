// download-vs-ytdlp: quenra-cli download against yt-dlp itself, in the same
// run, on a page served here on 127.0.0.1 (python3 -m http.server) that
// offers a 2 MB clip made here with ffmpeg.
//
//   quenra-cli download --formats URL   against   yt-dlp -F URL
//   quenra-cli download --out DIR URL   against   yt-dlp -o FILE URL
//
// Usage: download-vs-ytdlp [work folder [rounds]]   (default: a temporary
// folder, 5 rounds). The four commands alternate within each round and the
// median of each counts, which damps other load on the machine. Targets:
// --formats <= 1.5 x yt-dlp -F, a whole download <= 2 x yt-dlp's own
// download.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include "BenchArguments.h"
#include "BenchMeasure.h"
#include "BenchReport.h"
#include "BenchStatistics.h"
#include "BenchWorkFolder.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Timed {
    bool ok = false;
    double seconds = 0;
    // User plus system time of the command and of everything it waited for.
    double cpuSeconds = 0;
};

// Runs a program with its output discarded, in the environment of this
// process; wall and processor time.
Timed run(const QString& program, const QStringList& arguments)
{
    std::vector<QByteArray> storage;
    storage.push_back(QFile::encodeName(program));
    for (const QString& argument : arguments)
        storage.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& item : storage)
        argv.push_back(item.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    QElapsedTimer clock;
    clock.start();
    pid_t pid = 0;
    Timed timed;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return timed;
    int status = 0;
    struct rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid)
        return timed;
    timed.seconds = double(clock.nsecsElapsed()) / 1e9;
    timed.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    timed.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return timed;
}

// "python3 -m http.server" on a free loopback port over one folder.
class LoopbackServer {
public:
    explicit LoopbackServer(const QString& folder)
    {
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QStringLiteral("python3"), {"-u", "-m", "http.server", "0", "--bind", "127.0.0.1", "--directory", folder});
        static const QRegularExpression announce(QStringLiteral("port (\\d+)"));
        QByteArray said;
        while (m_port == 0 && m_process.waitForReadyRead(15000)) {
            said += m_process.readAll();
            const QRegularExpressionMatch match = announce.match(QString::fromUtf8(said));
            if (match.hasMatch())
                m_port = match.captured(1).toInt();
        }
        // The server logs every request; nobody reads it.
        m_process.setReadChannel(QProcess::StandardOutput);
        QObject::connect(&m_process, &QProcess::readyRead, &m_process, [this] { m_process.readAll(); });
    }
    ~LoopbackServer()
    {
        m_process.kill();
        m_process.waitForFinished();
    }
    int port() const { return m_port; }

private:
    QProcess m_process;
    int m_port = 0;
};

bool makeClip(const QString& path)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=640x360:rate=25", "-f",
                  "lavfi", "-i", "sine=frequency=440", "-t", "10", "-c:v", "libx264", "-preset", "ultrafast", "-b:v",
                  "1550k", "-minrate", "1550k", "-maxrate", "1550k", "-bufsize", "1550k", "-x264-params", "nal-hrd=cbr", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest",
                  path});
    return ffmpeg.waitForFinished(120000) && ffmpeg.exitCode() == 0 && QFileInfo::exists(path);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const BenchArguments arguments(argc, argv, {BenchArguments::Folder, BenchArguments::Count});
    if (!arguments.understood())
        return arguments.usage("download-vs-ytdlp", "[work folder [rounds]]");
    const BenchWorkFolder work("download-vs-ytdlp", arguments.folder(0));
    if (!work.isValid())
        return 1;
    const int rounds = arguments.count(1, 5, 1);
    const QString cli = programBesideThis("download-vs-ytdlp", "quenra-cli");
    if (cli.isEmpty())
        return 1;
    for (const QString& tool : {QStringLiteral("yt-dlp"), QStringLiteral("ffmpeg"), QStringLiteral("python3")}) {
        if (QStandardPaths::findExecutable(tool).isEmpty()) {
            std::fprintf(stderr, "download-vs-ytdlp: %s is not installed\n", qPrintable(tool));
            return 2;
        }
    }

    const QString site = work.filePath(QStringLiteral("site"));
    const QString out = work.filePath(QStringLiteral("out"));
    const QString home = work.filePath(QStringLiteral("home"));
    for (const QString& folder : {site, out, home})
        QDir().mkpath(folder);
    announce("Making the 2 MB clip ...\n");
    if (!makeClip(site + QStringLiteral("/clip.mp4"))) {
        std::fprintf(stderr, "download-vs-ytdlp: ffmpeg could not make the clip\n");
        return 2;
    }
    LoopbackServer server(site);
    if (server.port() == 0) {
        std::fprintf(stderr, "download-vs-ytdlp: the loopback server did not start\n");
        return 2;
    }
    const QString base = QStringLiteral("http://127.0.0.1:%1/").arg(server.port());
    QFile page(site + QStringLiteral("/clip.html"));
    if (!page.open(QIODevice::WriteOnly))
        return 2;
    page.write("<!DOCTYPE html><html><head><title>Bench Clip</title>\n"
               "<script type=\"application/ld+json\">{\"@context\":\"https://schema.org\",\"@type\":\"VideoObject\","
               "\"name\":\"Bench Clip\",\"description\":\"A clip\",\"uploadDate\":\"2023-01-01\",\"duration\":\"PT10S\","
               "\"contentUrl\":\"" + (base + QStringLiteral("clip.mp4")).toUtf8() + "\"}</script>\n"
               "</head><body><p>clip</p></body></html>\n");
    page.close();
    const QString url = base + QStringLiteral("clip.html");

    // Neither side may read the user's configuration or caches.
    qputenv("HOME", QFile::encodeName(home));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + QStringLiteral("/.config")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home + QStringLiteral("/.cache")));

    std::printf("clip: %lld bytes, %d rounds, %s\n", QFileInfo(site + QStringLiteral("/clip.mp4")).size(), rounds,
                qPrintable(url));
    std::vector<double> listOurs, listTheirs, getOurs, getTheirs;
    std::vector<double> listOursCpu, listTheirsCpu, getOursCpu, getTheirsCpu;
    for (int round = 0; round < rounds; ++round) {
        QDir(out).removeRecursively();
        QDir().mkpath(out);
        const Timed theirsList = run(QStringLiteral("yt-dlp"), {"-F", url});
        const Timed oursList = run(cli, {"download", "--formats", url});
        const Timed theirsGet = run(QStringLiteral("yt-dlp"), {"-o", out + QStringLiteral("/theirs.mp4"), url});
        const Timed oursGet = run(cli, {"download", "--out", out, url});
        if (!theirsList.ok || !oursList.ok || !theirsGet.ok || !oursGet.ok) {
            std::fprintf(stderr, "download-vs-ytdlp: a command failed in round %d\n", round + 1);
            return 1;
        }
        listTheirs.push_back(theirsList.seconds);
        listOurs.push_back(oursList.seconds);
        getTheirs.push_back(theirsGet.seconds);
        getOurs.push_back(oursGet.seconds);
        listTheirsCpu.push_back(theirsList.cpuSeconds);
        listOursCpu.push_back(oursList.cpuSeconds);
        getTheirsCpu.push_back(theirsGet.cpuSeconds);
        getOursCpu.push_back(oursGet.cpuSeconds);
        std::printf("round %d: -F %.2f s / --formats %.2f s; download %.2f s / %.2f s\n", round + 1, theirsList.seconds,
                    oursList.seconds, theirsGet.seconds, oursGet.seconds);
    }
    const BenchRatioStyle style{26, 2};
    const bool listMet = printRatio(style, "--formats vs -F", "yt-dlp", median(listOurs), median(listTheirs), 1.5, "s");
    const bool getMet = printRatio(style, "whole download", "yt-dlp", median(getOurs), median(getTheirs), 2.0, "s");
    // On a busy machine the wall times follow the processor time each side
    // needs; these ratios show that share apart from the load.
    std::printf("processor time: formats %.2f s / %.2f s (ratio %.2f), download %.2f s / %.2f s (ratio %.2f)\n",
                median(listTheirsCpu), median(listOursCpu), median(listOursCpu) / median(listTheirsCpu),
                median(getTheirsCpu), median(getOursCpu), median(getOursCpu) / median(getTheirsCpu));
    return listMet && getMet ? 0 : 1;
}
