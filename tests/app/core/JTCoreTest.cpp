// What the program and quenra-cli share: the one settings store (and the
// values it takes over from the stores earlier versions kept), the naming of
// outputs, and the preset catalogue with its addresses and keys.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>

#include <set>

#include "ASFormatDescription.h"
#include "JTChannelLayoutName.h"
#include "JTOutputNaming.h"
#include "JTPresetCatalogue.h"
#include "JTUtility.h"

namespace {

QCoreApplication& application()
{
    static int argc = 1;
    static char name[] = "core_tests";
    static char* argv[] = { name, nullptr };
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    return *app;
}

QString touch(const QDir& dir, const QString& name)
{
    QFile file(dir.filePath(name));
    file.open(QIODevice::WriteOnly);
    return file.fileName();
}

} // namespace

// The program, the command line and the editor once kept three stores; the
// values of the other two move into the program's once, never over a value
// it already has.
TEST(JTSettingsTest, OneStoreTakesOverTheOldOnesOnce)
{
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    application();
    QSettings(QStringLiteral("Orvane"), QStringLiteral("Quenra"))
        .setValue(QStringLiteral("videoconvert-savepath"), QStringLiteral("/from/the/cli"));
    QSettings(QStringLiteral("Orvane"), QStringLiteral("Quenra"))
        .setValue(QStringLiteral("videodownload-savepath"), QStringLiteral("/cli/downloads"));
    QSettings(QStringLiteral("Orvane companyEdit"), QStringLiteral("Orvane qtsetingEdit"))
        .setValue(QStringLiteral("VelmoraLanguageEdit"), QStringLiteral("Deutsch"));
    QSettings(QStringLiteral("org.quenra"), QStringLiteral("videoconverter"))
        .setValue(QStringLiteral("videoconvert-savepath"), QStringLiteral("/chosen/in/the/program"));

    JTUtility::installSettings();
    EXPECT_EQ(JTUtility::convertedPath(), QStringLiteral("/chosen/in/the/program"));
    EXPECT_EQ(JTUtility::downloadPath(), QStringLiteral("/cli/downloads"));
    // Every QSettings() of the process, the editor's language among them,
    // reaches the same store.
    EXPECT_EQ(QSettings().value(QStringLiteral("VelmoraLanguageEdit")).toString(), QStringLiteral("Deutsch"));
    EXPECT_EQ(QSettings().fileName(), JTUtility::settings().fileName());

    QSettings(QStringLiteral("Orvane"), QStringLiteral("Quenra"))
        .setValue(QStringLiteral("videoconvert-snapshotpath"), QStringLiteral("/later"));
    JTUtility::installSettings();
    EXPECT_NE(JTUtility::screenshotPath(), QStringLiteral("/later")) << "the old stores are read once";
}

TEST(JTOutputNamingTest, NamesLikeTheProgramAndNeverATakenOne)
{
    QTemporaryDir dir;
    const QDir folder(dir.path());
    touch(folder, QStringLiteral("taken.mp4.mkv"));
    touch(folder, QStringLiteral("taken.mp4 1.mkv"));
    QFile::link(folder.filePath(QStringLiteral("nowhere")), folder.filePath(QStringLiteral("dangling.mp4.mkv")));
    struct Case {
        const char* name;
        QString input;
        QString expected;
    };
    const Case cases[] = {
        { "the file name with its extension", QStringLiteral("clip.mp4"), QStringLiteral("clip.mp4.mkv") },
        { "taken names are skipped", QStringLiteral("taken.mp4"), QStringLiteral("taken.mp4 2.mkv") },
        { "a dangling link counts as taken", QStringLiteral("dangling.mp4"), QStringLiteral("dangling.mp4 1.mkv") },
        { "characters a name cannot hold", QStringLiteral("a/b:c*d?e<f>.vob"), QStringLiteral("abcdef.vob.mkv") },
        { "control characters", QStringLiteral("line\nbreak\t.avi"), QStringLiteral("linebreak.avi.mkv") },
        { "leading dots would hide it", QStringLiteral(".hidden.mov"), QStringLiteral("hidden.mov.mkv") },
        { "a DVD title", JTOutputNaming::dvdTitleName(QStringLiteral("HOLIDAY_23"), 3),
          QStringLiteral("HOLIDAY_23 - title 3.mkv") },
        { "a DVD title of a nameless disc", JTOutputNaming::dvdTitleName(QStringLiteral(" "), 2),
          QStringLiteral("title 2.mkv") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(JTOutputNaming::outputPath(dir.path(), c.input, QStringLiteral("mkv")), folder.filePath(c.expected));
    }
    // Nothing left of the name: the time instead, as for a merge.
    for (const QString& empty : { QStringLiteral(".."), QStringLiteral("/:*"), QStringLiteral(" ") }) {
        const QString path = JTOutputNaming::outputPath(dir.path(), empty, QStringLiteral("mkv"));
        EXPECT_TRUE(QFileInfo(path).fileName().startsWith(QLatin1Char('-'))) << path.toStdString();
    }
    // Names handed out in one run are not handed out twice.
    QSet<QString> taken;
    const QString first = JTOutputNaming::outputPath(dir.path(), QStringLiteral("same.mp4"), QStringLiteral("mkv"), &taken);
    const QString second = JTOutputNaming::outputPath(dir.path(), QStringLiteral("same.mp4"), QStringLiteral("mkv"), &taken);
    EXPECT_EQ(first, folder.filePath(QStringLiteral("same.mp4.mkv")));
    EXPECT_EQ(second, folder.filePath(QStringLiteral("same.mp4 1.mkv")));
}

// Layouts are shown by the names people use; the preset's own word where
// there is no such name.
TEST(JTChannelLayoutNameTest, LayoutsByTheirCommonNames)
{
    const struct {
        int64_t mask;
        const char* stored;
        const char* shown;
    } cases[] = {
        {0, "Auto", "Auto"},
        {4, "MONO", "Mono"},
        {3, "STEREO", "Stereo"},
        {7, "SURROUND", "3.0"},
        {0x60f, "5.1", "5.1"},
        {0x63f, "7.1", "7.1"},
        {0x3, "stereo", "Stereo"},
        {int64_t(1) << 40, "ODD", "ODD"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JTChannelLayoutName::of(c.mask, QString::fromUtf8(c.stored)), QString::fromUtf8(c.shown)) << c.mask;
}

TEST(JTPresetCatalogueTest, PresetsByAddressKeyAndName)
{
    JTPresetCatalogue catalogue;
    QString problem;
    ASSERT_TRUE(catalogue.load(QStringLiteral(QUENRA_BINARY_DIR "/bin"), &problem)) << problem.toStdString();

    ASFormatDescription* first = catalogue.at({ 0 }, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(JTPresetCatalogue::keyOf(first), QStringLiteral("mp4-video"));
    for (const QString& text : { QStringLiteral("0/0"), QStringLiteral("mp4-video"), QStringLiteral("MP4 Video"),
                                 QStringLiteral("mp4 video") })
        EXPECT_EQ(catalogue.find(text, &problem), first) << text.toStdString();

    // Every preset has a key of its own, and each leads back to it.
    std::set<QString> keys;
    for (const JTPresetCatalogue::Preset& entry : catalogue.presets()) {
        const QString key = JTPresetCatalogue::keyOf(entry.preset);
        EXPECT_TRUE(keys.insert(key).second) << "two presets share the key " << key.toStdString();
        EXPECT_EQ(catalogue.find(key, &problem), entry.preset) << key.toStdString();
        QList<int> path;
        int index = -1;
        ASSERT_TRUE(catalogue.locate(entry.preset, &path, &index));
        EXPECT_EQ(JTPresetCatalogue::address(path, index), entry.address());
    }

    EXPECT_EQ(catalogue.find(QStringLiteral("mp4-vdeo"), &problem), nullptr);
    EXPECT_TRUE(problem.contains(QStringLiteral("did you mean"))) << problem.toStdString();
    EXPECT_EQ(catalogue.find(QStringLiteral("9/9/9"), &problem), nullptr);
}
