// quenra-cli reads the program's one settings store: the folder chosen in the
// program is its default, and a settings file it cannot read as a file never
// holds it up.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <sys/stat.h>

#include "QuenraTestCli.h"
#include "QuenraTestMedia.h"

namespace {

// quenra-cli in a home of its own: `home`/.config holds its settings.
QuenraTestCli::Run runAtHome(const QString& home, const QStringList& arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    process.setProcessEnvironment(environment);
    process.start(QuenraTestCli::program(), arguments);
    return QuenraTestCli::finish(&process, 120000);
}

QString programSettingsFile(const QString& home)
{
    return home + QStringLiteral("/.config/org.quenra/videoconverter.conf");
}

} // namespace

TEST(JTCliSettings, TheFolderChosenInTheProgramIsTheDefault)
{
    QTemporaryDir home;
    const QString chosen = home.filePath(QStringLiteral("chosen in the program"));
    QSettings program(programSettingsFile(home.path()), QSettings::NativeFormat);
    program.setValue(QStringLiteral("videoconvert-savepath"), chosen);
    program.sync();

    const std::string clip = QuenraTestMedia::path(QuenraTestMedia::H264AacMp4);
    const QuenraTestCli::Run run
        = runAtHome(home.path(), { "convert", "--preset", "0/0", QString::fromStdString(clip) });
    ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(chosen + "/" + QFileInfo(QString::fromStdString(clip)).fileName() + ".mp4"))
        << run.out.toStdString();
}

// A FIFO where the settings file should be blocked the program for good.
TEST(JTCliSettings, ASettingsFileThatIsAFifoDoesNotHoldTheProgramUp)
{
    QTemporaryDir home;
    const QString file = programSettingsFile(home.path());
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
    ASSERT_EQ(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    const QuenraTestCli::Run run = runAtHome(home.path(), { "presets", "mp4" });
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("is not a regular file")) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("MP4 Video")) << run.out.toStdString();
}
