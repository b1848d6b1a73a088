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
        int fallback = -1;
        EXPECT_EQ(ASUtility::toUnicode(c.bytes, fallback), c.text);
        EXPECT_EQ(fallback, c.fallback);
    }
}

TEST(ASUtilityTest, TextHelpers)
{
    EXPECT_EQ(ASUtility::withoutExtension(QStringLiteral("My Clip [abc].f137.mp4")), "My Clip [abc].f137");
    EXPECT_EQ(ASUtility::withoutExtension(QStringLiteral("no extension")), "no extension");
    EXPECT_EQ(ASUtility::withoutExtension(QStringLiteral(".hidden")), "");
    EXPECT_EQ(ASUtility::removeWhiteSpace(QStringLiteral("  a \t b\n\n c ")), "a b c");
    EXPECT_FALSE(ASUtility::cachePath().isEmpty());
}

} // namespace
