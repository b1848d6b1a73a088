/*
 * Checks ASUtility's text helpers: decoding tool output as UTF-8 with a GBK fallback reported
 * through an out parameter, trimming extensions and white space, and the two checks on names that
 * end up in file paths, isPlainFileName() and isMediaExtension().
 */
#include "ASUtility.h"

#include <gtest/gtest.h>

namespace {

TEST(ASUtilityTest, DecodesUtf8AndFallsBackToGbk)
{
    const struct {
        QByteArray bytes;
        QString text;
        int fallback;
    } cases[] = {
        {QByteArray("plain ascii"), QStringLiteral("plain ascii"), 0},
        {QByteArray("caf\xc3\xa9 \xe4\xbd\xa0\xe5\xa5\xbd"), QStringLiteral(u"caf\u00e9 \u4f60\u597d"), 0},
        // "你好 Clip" as Chinese Windows prints it.
        {QByteArray("\xc4\xe3\xba\xc3 Clip"), QStringLiteral(u"\u4f60\u597d Clip"), 1},
        {QByteArray(), QString(), 0},
    };
    for (const auto& c : cases) {
        // Starts at -1 so each case shows that toUnicode() sets the flag: 0 for UTF-8 and for
        // empty input, 1 when the fallback was used.
        int fallback = -1;
        EXPECT_EQ(ASUtility::toUnicode(c.bytes, fallback), c.text);
        EXPECT_EQ(fallback, c.fallback);
    }
}

TEST(ASUtilityTest, TextHelpers)
{
    // Only the text after the last dot goes, so the .f137 part stays.
    EXPECT_EQ(ASUtility::withoutExtension(QStringLiteral("My Clip [abc].f137.mp4")), "My Clip [abc].f137");
    EXPECT_EQ(ASUtility::withoutExtension(QStringLiteral("no extension")), "no extension");
    // A name whose only dot is its first character loses everything and gives an empty string.
    EXPECT_EQ(ASUtility::withoutExtension(QStringLiteral(".hidden")), "");
    // Runs of white space become one space and both ends are trimmed.
    EXPECT_EQ(ASUtility::removeWhiteSpace(QStringLiteral("  a \t b\n\n c ")), "a b c");
    EXPECT_FALSE(ASUtility::cachePath().isEmpty());
}

TEST(ASUtilityTest, FileNamesAreOneFolderEntryOfPlainCharacters)
{
    // Refused are empty and blank names, . and .., names starting with a dot, either path
    // separator, control characters such as tab, and ?, : and |; the look-alike characters of the
    // second case pass.
    const struct {
        QString name;
        bool plain;
    } cases[] = {
        {QStringLiteral("Harbour Walk"), true},
        {QStringLiteral(u"AC\u29f8DC\uff1a Live\uff1f"), true}, // as the tool writes "AC/DC: Live?"
        {QStringLiteral("My.Clip (1)"), true},
        {QStringLiteral(""), false},
        {QStringLiteral("   "), false},
        {QStringLiteral("."), false},
        {QStringLiteral(".."), false},
        {QStringLiteral(".hidden"), false},
        {QStringLiteral("../../tmp/x"), false},
        {QStringLiteral("a/b"), false},
        {QStringLiteral("a\\b"), false},
        {QStringLiteral("tab\there"), false},
        {QStringLiteral("what?"), false},
        {QStringLiteral("C:name"), false},
        {QStringLiteral("a|b"), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ASUtility::isPlainFileName(c.name), c.plain) << qPrintable(c.name);
}

TEST(ASUtilityTest, MediaExtensionsAreTheToolsOwn)
{
    // The check ignores case, so MP4 passes.
    for (const char* extension : {"mp4", "MP4", "webm", "m4a", "mkv", "mp3", "opus", "ts", "flv", "3gp"})
        EXPECT_TRUE(ASUtility::isMediaExtension(QString::fromLatin1(extension))) << extension;
    // Empty text, anything with a slash or only dots, and non-media, page or part-file extensions
    // are refused.
    for (const char* extension : {"", "inva", "..", "/../../tmp/x", "mp4/", "jpg", "mhtml", "html", "part", "unknown_video"})
        EXPECT_FALSE(ASUtility::isMediaExtension(QString::fromLatin1(extension))) << extension;
}

} // namespace
