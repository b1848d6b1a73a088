/*
 * Feeds ASOutputLines chunks of process output with an 8-byte cap and checks which whole records
 * append() hands back, whether wasCut() reports a cut, and what finish() leaves. Records end at \n
 * or \r and may span chunks; a record over the cap is cut to its first 8 bytes and the rest of it,
 * up to its end, is dropped.
 */
#include "ASOutputLines.h"

#include <QList>

#include <gtest/gtest.h>

namespace {

TEST(ASOutputLinesTest, CutsLinesAtTheCapAndKeepsTheNext)
{
    // In the endless case 200 bytes with no record end give nothing from append(), and finish()
    // hands back only the first 8.
    const struct {
        const char* name;
        QList<QByteArray> chunks;
        QByteArray lines;
        QByteArray rest;
        bool cut;
    } cases[] = {
        {"whole lines", {"ab\ncd\n"}, "ab\ncd\n", "", false},
        {"carriage returns end records", {"1%\r2%\r3"}, "1%\r2%\r", "3", false},
        {"line split across chunks", {"ab", "cd\ne"}, "abcd\n", "e", false},
        {"long line cut, next kept", {"0123456789", "abc\nok\n"}, "01234567\nok\n", "", true},
        {"endless line", {QByteArray(100, 'x'), QByteArray(100, 'y')}, "", "xxxxxxxx", true},
        {"empty lines stay", {"\n\n"}, "\n\n", "", false},
    };
    for (const auto& c : cases) {
        ASOutputLines reader(8);
        QByteArray lines;
        for (const QByteArray& chunk : c.chunks)
            lines += reader.append(chunk);
        EXPECT_EQ(lines, c.lines) << c.name;
        EXPECT_EQ(reader.wasCut(), c.cut) << c.name;
        EXPECT_EQ(reader.finish(), c.rest) << c.name;
        // A second finish() returns nothing: the first one emptied what the reader held.
        EXPECT_EQ(reader.finish(), QByteArray()) << c.name;
    }
}

} // namespace
