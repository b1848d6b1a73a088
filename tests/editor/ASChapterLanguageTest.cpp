/*
 * Tests two editor pieces. The first, ASChapterModel, is checked for how its time compares with
 * its duration, for its zero-padded time fields, for its default title and for a storage round
 * trip keyed by an index. The second, ASLanguageMgr, is checked for how it maps names to languages
 * and languages to translation paths. A last test checks the shared manager when a translation
 * file is absent, reading its stored choice from a scratch settings directory.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>

#include "ASChapterModel.h"
#include "ASLanguageMgr.h"
#include "EditorTestKit.h"
#include "QuenraTestMedia.h"
#include "QuenraTestRef.h"
#include "StorageTestFile.h"

using quenratest::Ref;

TEST(ASChapterModelTest, TimeAgainstTheDuration)
{
    struct Case {
        int h, m, s;
        bool beyond;
    };
    // With a duration of 3600 s (1:00:00), 0:59:59 gives 3599 and 1:00:00 gives 3600, both not
    // beyond; 1:00:01 gives 3601, which is beyond, so the comparison is strictly greater-than.
    const Case cases[] = {{0, 59, 59, false}, {1, 0, 0, false}, {1, 0, 1, true}};
    for (const Case& c : cases) {
        // Each case gets a fresh model so no time set by an earlier case carries over.
        ASChapterModel chapter;
        chapter.setDuration(3600);
        chapter.setTime(c.h, c.m, c.s);
        EXPECT_EQ(chapter.timeGreaterThanDuration(), c.beyond) << c.h << ":" << c.m << ":" << c.s;
    }
    ASChapterModel chapter;
    chapter.setTime(1, 9, 10);
    EXPECT_EQ(chapter.timeHStr().toStdString(), "01");
    // Single digits are padded to two places, so 9 minutes reads "09".
    EXPECT_EQ(chapter.timeMStr().toStdString(), "09");
    EXPECT_EQ(chapter.timeSStr().toStdString(), "10");
    EXPECT_EQ(ASChapterModel::defaultTitle(3).toStdString(), "chapter3");
}

TEST(ASChapterModelTest, ReadsBackWhatItWrote)
{
    const std::string path = QuenraTestMedia::scratchPath("chapter.data");
    ASChapterModel chapter;
    // The title holds non-ASCII characters, so the round trip also checks that UTF-8 text survives
    // storage.
    chapter.setTitleStr(QString::fromUtf8("Ouverture – été"));
    chapter.setTime(2, 3, 4);
    chapter.setDuration(9000);
    quenratest::writeStorageFile(path, [&](ASStorage* storage) { chapter.writeToStorage(storage, 1); });
    quenratest::readStorageFile(path, [&](ASStorage* storage) {
        ASChapterModel read;
        // The record was written under index 1, so reading index 0 fails; this shows the index
        // argument selects the record.
        EXPECT_FALSE(read.readFromStorage(storage, 0));
        ASSERT_TRUE(read.readFromStorage(storage, 1));
        EXPECT_EQ(read.titleStr(), chapter.titleStr());
        EXPECT_EQ(read.timeH(), 2);
        EXPECT_EQ(read.timeM(), 3);
        EXPECT_EQ(read.timeS(), 4);
        EXPECT_EQ(read.duration(), 9000);
    });
}

TEST(ASLanguageMgrTest, NamesAndFallback)
{
    EXPECT_EQ(ASLanguageMgr::convertStringToLanguage(QStringLiteral("english")), AS_LanguageEnglish);
    // Name lookup is case-sensitive: "deutsch" falls back to English while "Deutsch" maps to
    // German.
    EXPECT_EQ(ASLanguageMgr::convertStringToLanguage(QStringLiteral("deutsch")), AS_LanguageEnglish);
    EXPECT_EQ(ASLanguageMgr::convertStringToLanguage(QStringLiteral("Deutsch")), AS_LanguageGerman);
    EXPECT_EQ(ASLanguageMgr::convertStringToLanguage(QString::fromUtf8("日本語")), AS_LanguageJapanese);
    // An out-of-range language value still yields "English".
    EXPECT_EQ(ASLanguageMgr::convertLanguageToString(AS_Language(42)).toStdString(), "English");
    EXPECT_EQ(ASLanguageMgr::supportLanguage().size(), 7);
    // The path is the directory plus "translate/" and a per-language name ending in "_CN_edit.qm",
    // even for German.
    EXPECT_EQ(ASLanguageMgr::translationFilePath(QStringLiteral("/opt/q/"), AS_LanguageGerman).toStdString(),
              "/opt/q/translate/German_CN_edit.qm");
    EXPECT_EQ(ASLanguageMgr::translationFilePath(QStringLiteral("/opt/q/"), AS_LanguageChinese).toStdString(),
              "/opt/q/translate/Chinese_CN_edit.qm");
    // English has no translation file, so its path is empty.
    EXPECT_TRUE(ASLanguageMgr::translationFilePath(QStringLiteral("/opt/q/"), AS_LanguageEnglish).isEmpty());
}

TEST(ASLanguageMgrTest, MissingFileKeepsTheLanguageStoresItAndStillSignals)
{
    editortest::ensureGuiApplication();
    const QString config = QString::fromStdString(QuenraTestMedia::scratchPath("config"));
    QDir().mkpath(config);
    // Config and settings are redirected to a scratch directory, so the test never touches the
    // user's real configuration.
    qputenv("XDG_CONFIG_HOME", config.toUtf8());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config);
    QCoreApplication::setOrganizationName(QStringLiteral("org.quenra"));
    QCoreApplication::setApplicationName(QStringLiteral("videoconverter"));

    ASLanguageMgr* mgr = ASLanguageMgr::shareInstance(nullptr);
    // Repeated calls return the same instance.
    ASSERT_EQ(mgr, ASLanguageMgr::shareInstance(nullptr));
    int emitted = 0;
    QObject::connect(mgr, &ASLanguageMgr::languageHadChanged, [&] { ++emitted; });
    // Setting English first gives a known start and counts as the first emission.
    mgr->setLanguage(AS_LanguageEnglish);
    EXPECT_EQ(mgr->language(), AS_LanguageEnglish);

    // The French file is not beside the test program (the build puts the
    // translations there, so move it aside for the call).
    const QString french =
        ASLanguageMgr::translationFilePath(QCoreApplication::applicationDirPath() + "/", AS_LanguageFrench);
    const bool present = QFile::exists(french);
    if (present) {
        ASSERT_TRUE(QFile::rename(french, french + ".away"));
    }
    mgr->setLanguage(AS_LanguageFrench);
    if (present)
        QFile::rename(french + ".away", french);
    EXPECT_EQ(mgr->language(), AS_LanguageEnglish);
    // With the French file gone, the language stays English yet the signal still fires a second
    // time.
    EXPECT_EQ(emitted, 2);
    // A default-constructed QSettings uses the organization and application names set above, so it
    // reads the value the manager stored.
    QSettings settings;
    EXPECT_EQ(settings.value(QString::fromLatin1(ASLanguageMgr::settingsKey())).toString().toStdString(), "English");
}
