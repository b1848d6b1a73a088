#include <gtest/gtest.h>

#include <QFile>

#include <vector>

#include "QuenraTestDvd.h"

#include "ASDVDCache.h"
#include "ASDVDContextPrivate.h"
#include "ASDVDTitleSet.h"

// Sectors come out as the VOB holds them, across block edges, from the
// cache or the disc alike, and reading stops at the end of the VOBs.
TEST(ASDVDCacheTest, ReadsTheSectorsOfTheTitleVOBs)
{
    const std::string path = QuenraTestDvd::path(QuenraTestDvd::Ntsc);
    ASSERT_FALSE(path.empty());
    ASDVDContextPrivate disc(path);
    ASSERT_TRUE(disc.Open());
    QFile vob(QString::fromStdString(path) + "/VIDEO_TS/VTS_01_1.VOB");
    ASSERT_TRUE(vob.open(QIODevice::ReadOnly));
    const QByteArray bytes = vob.readAll();
    const unsigned sectors = static_cast<unsigned>(bytes.size() / 2048);

    dvd_file_t* file = disc.GetTitleSets().front()->OpenTitleFile();
    ASSERT_NE(file, nullptr);
    {
        ASDVDCache cache(file, &disc.readLock());
        EXPECT_EQ(cache.SectorCount(), sectors);
        std::vector<unsigned char> buffer(2048 * 140);
        struct Read {
            unsigned first;
            unsigned count;
        };
        // Across a block edge, again from the cache, far ahead, then back.
        for (const Read read : {Read{60, 10}, Read{60, 10}, Read{200, 140}, Read{0, 3}}) {
            ASSERT_EQ(cache.ReadSectors(read.first, read.count, buffer.data()), read.count) << read.first;
            EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(buffer.data()), int(read.count * 2048)),
                      bytes.mid(int(read.first * 2048), int(read.count * 2048)))
                << read.first;
        }
        EXPECT_EQ(cache.ReadSectors(sectors - 2, 5, buffer.data()), 2u);
        EXPECT_EQ(cache.ReadSectors(sectors + 10, 1, buffer.data()), 0u);
    }
    std::lock_guard<std::mutex> lock(disc.readLock());
    DVDCloseFile(file);
}
