#pragma once

// Helpers shared by the downloader tests: the Qt application, the captured
// "--list-formats" tables, environment overrides and a scripted stand-in for
// yt-dlp that is put first on PATH.

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "QuenraTestCli.h"
#include "QuenraTestMedia.h"

namespace downloader_test {

// The tests need a QCoreApplication for processes and event loops; one per
// program, made on first use and kept to the end.
inline void ensureApplication()
{
    static int argc = 1;
    static char name[] = "downloader_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    (void)app;
}

inline QString fixturePath(const QString& name)
{
    return QStringLiteral(QUENRA_SOURCE_DIR "/tests/downloader/fixtures/") + name;
}

inline QByteArray readFixture(const QString& name)
{
    QFile file(fixturePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// Sets environment variables for one scope and restores them after.
class EnvGuard {
public:
    EnvGuard() = default;
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;
    ~EnvGuard()
    {
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            if (it->second.isNull())
                qunsetenv(it->first.constData());
            else
                qputenv(it->first.constData(), it->second);
        }
    }
    void set(const char* name, const QByteArray& value)
    {
        m_saved.emplace_back(QByteArray(name), qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray());
        qputenv(name, value);
    }

private:
    std::vector<std::pair<QByteArray, QByteArray>> m_saved;
};

// A shell script named "yt-dlp" in a temporary folder that is put first on
// PATH. It records each call's arguments, one per line, in "<mode>.args"
// and then runs "<mode>.sh" (sourced, so "$@" and $out are available), where
// mode is formats, filename, duration, thumbnail or download. $out is the
// argument after "-o". `media FILE` writes a whole media file of FILE's
// extension (a Matroska file for webm/mkv/mka/weba, an MP4 otherwise);
// `partial FILE PERCENT` writes that share of its first bytes.
class FakeTool {
public:
    FakeTool()
    {
        ensureApplication();
        const QByteArray mp4 = QByteArray::fromStdString(QuenraTestMedia::path(QuenraTestMedia::H264AacMp4));
        const QByteArray mkv = QByteArray::fromStdString(QuenraTestMedia::path(QuenraTestMedia::GreyMarkerMkv));
        writeFile(QStringLiteral("yt-dlp"),
                  "#!/bin/sh\n"
                  "PATH=/usr/local/bin:/usr/bin:/bin; export PATH\n"
                  "here=$(dirname \"$0\")\n"
                  "fixture() { case \"$1\" in\n"
                  "  *.webm|*.mkv|*.mka|*.weba) printf '%s' '" + mkv + "' ;;\n"
                  "  *) printf '%s' '" + mp4 + "' ;;\n"
                  "esac; }\n"
                  "media() { cat \"$(fixture \"$1\")\" > \"$1\"; }\n"
                  "partial() { f=$(fixture \"$1\"); head -c $(( $(wc -c < \"$f\") * $2 / 100 )) \"$f\" > \"$1\"; }\n"
                  "case \"$1\" in\n"
                  "  --list-formats) mode=formats ;;\n"
                  "  --get-filename) mode=filename ;;\n"
                  "  --get-duration) mode=duration ;;\n"
                  "  --write-thumbnail) mode=thumbnail ;;\n"
                  "  *) mode=download ;;\n"
                  "esac\n"
                  ": > \"$here/$mode.args\"\n"
                  "out=\"\"; prev=\"\"\n"
                  "for a in \"$@\"; do\n"
                  "  printf '%s\\n' \"$a\" >> \"$here/$mode.args\"\n"
                  "  if [ \"$prev\" = \"-o\" ]; then out=\"$a\"; fi\n"
                  "  prev=\"$a\"\n"
                  "done\n"
                  "if [ -f \"$here/$mode.sh\" ]; then . \"$here/$mode.sh\"; fi\n",
                  true);
        // Only the stand-in is on PATH, so a real yt-dlp is never reached.
        m_env.set("PATH", QFile::encodeName(m_dir.path()));
        // Keep the library's cache and temporary files inside the test.
        m_env.set("XDG_CACHE_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("cache"))));
        m_env.set("TMPDIR", QFile::encodeName(m_dir.filePath(QStringLiteral("tmp"))));
        QDir(m_dir.path()).mkpath(QStringLiteral("tmp"));
        QDir(m_dir.path()).mkpath(QStringLiteral("dest"));
    }

    // Shell code run for a mode.
    void respond(const QString& mode, const QByteArray& script) { writeFile(mode + QStringLiteral(".sh"), script, false); }
    // The argument list of the last call of a mode; empty when never called.
    QStringList arguments(const QString& mode) const
    {
        QFile file(m_dir.filePath(mode + QStringLiteral(".args")));
        if (!file.open(QIODevice::ReadOnly))
            return QStringList();
        QString text = QString::fromUtf8(file.readAll());
        text.chop(1);
        return text.split(QLatin1Char('\n'));
    }
    bool wasCalled(const QString& mode) const { return QFile::exists(m_dir.filePath(mode + QStringLiteral(".args"))); }
    // Removes the tool itself, so that it can no longer be started.
    void uninstall() { QFile::remove(m_dir.filePath(QStringLiteral("yt-dlp"))); }

    QString path(const QString& name) const { return m_dir.filePath(name); }
    QString destination() const { return m_dir.filePath(QStringLiteral("dest")); }
    QString cacheFolder() const { return QStandardPaths::standardLocations(QStandardPaths::CacheLocation).value(0); }

private:
    void writeFile(const QString& name, const QByteArray& text, bool executable)
    {
        QFile file(m_dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        file.close();
        if (executable)
            file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QTemporaryDir m_dir;
    EnvGuard m_env;
};

// The "download-<pid>-XXXXXX" folders of download runs under `root`, at any
// depth.
inline QStringList runFolders(const QString& root)
{
    QStringList found;
    QDirIterator folders(root, {QStringLiteral("download-*")}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                         QDirIterator::Subdirectories);
    while (folders.hasNext())
        found << folders.next();
    return found;
}

// Whether the tool was told to write `path`: the file "video.<extension>"
// in a run folder of `cacheFolder` that carries this program's id.
inline bool isRunFile(const QString& path, const QString& cacheFolder, const QString& extension)
{
    const QRegularExpression pattern(QLatin1Char('^') + QRegularExpression::escape(cacheFolder) + QStringLiteral("/download-")
                                     + QString::number(QCoreApplication::applicationPid())
                                     + QStringLiteral("-[^/]{6}/video\\.") + QRegularExpression::escape(extension)
                                     + QLatin1Char('$'));
    return pattern.match(path).hasMatch();
}

// Shell code answering a format query with a captured table, followed by
// `extraRows` (printed with "%b", so "\\n" parts them). Asked with "-O" to print the file name too, it answers as
// yt-dlp then does: quiet, so only the table shows, after the printed start
// line and before the printed `name` line. A "--print-to-file TEMPLATE FILE"
// gets "{}" into FILE.
inline QByteArray formatsAnswer(const QString& fixture, const QByteArray& name, const QByteArray& extraRows = QByteArray())
{
    const QByteArray path = QFile::encodeName(fixturePath(fixture));
    const QByteArray extra = extraRows.isEmpty() ? QByteArray() : " printf '%b\\n' '" + extraRows + "';";
    return "case \" $* \" in\n"
           "  *\" -O \"*) printf '[info] Available formats for x:\\n'; grep -v '^\\[' '" + path + "';" + extra +
           " p2=''; p1=''; for a in \"$@\"; do [ \"$p2\" = --print-to-file ] && printf '{}' > \"$a\"; p2=$p1; p1=$a; done;"
           " printf '[quenra-name] %s\\n' '" + name + "' ;;\n"
           "  *) cat '" + path + "';" + extra + " ;;\n"
           "esac\n";
}

// Whether the process is gone, or a zombie nobody has reaped yet (an orphan
// is reaped by whoever adopts it). Linux.
inline bool processGone(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    return text.mid(text.lastIndexOf(')') + 2, 1) == "Z";
}

// Runs an external program to completion; its exit code, or -1.
inline int runProgram(const QString& program, const QStringList& arguments, QByteArray* output = nullptr)
{
    const QuenraTestCli::Run run = QuenraTestCli::runProgram(program, arguments, 120000);
    if (output)
        *output = run.outBytes;
    return run.exitCode;
}

} // namespace downloader_test
