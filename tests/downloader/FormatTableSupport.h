#pragma once

// Reading "--list-formats" tables in tests: the rows a table offers, and a
// small table writer for rows made up on the spot.

#include "ASVideoFormat.h"
#include "DownloaderTestSupport.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace downloader_test {

// Every row of a captured table that ASVideoFormat accepts, in table order.
inline std::vector<std::unique_ptr<ASVideoFormat>> acceptedRows(const QString& fixture)
{
    std::vector<std::unique_ptr<ASVideoFormat>> rows;
    QString header;
    const QString text = QString::fromUtf8(readFixture(fixture));
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (line.contains(QLatin1String("ID")) && line.contains(QLatin1String("EXT"))
            && line.contains(QLatin1String("RESOLUTION"))) {
            header = line;
            continue;
        }
        auto format = std::make_unique<ASVideoFormat>();
        if (format->loadInfo(line, header))
            rows.push_back(std::move(format));
    }
    return rows;
}

// One row of a made-up table with the columns of tableHeader().
struct MadeRow {
    QString id = QStringLiteral("1");
    QString ext = QStringLiteral("mp4");
    QString resolution = QStringLiteral("640x360");
    QString fps;
    QString size;
    QString tbr;
    QString proto = QStringLiteral("https");
    QString vcodec = QStringLiteral("avc1.64001e");
    QString acodec = QStringLiteral("mp4a.40.2");
    QString moreInfo;
};

// Column widths: ID 8, EXT 5, RESOLUTION 11, FPS 5 (right), FILESIZE 10
// (right), TBR 6 (right), PROTO 6, VCODEC 14, ACODEC 12, MORE INFO.
inline QString tableLine(const MadeRow& r)
{
    return r.id.leftJustified(8) + QLatin1Char(' ') + r.ext.leftJustified(5) + QLatin1Char(' ')
        + r.resolution.leftJustified(11) + QLatin1Char(' ') + r.fps.rightJustified(5) + QLatin1String(" | ")
        + r.size.rightJustified(10) + QLatin1Char(' ') + r.tbr.rightJustified(6) + QLatin1Char(' ')
        + r.proto.leftJustified(6) + QLatin1String("| ") + r.vcodec.leftJustified(14) + QLatin1Char(' ')
        + r.acodec.leftJustified(12) + QLatin1Char(' ') + r.moreInfo;
}

inline QString tableHeader()
{
    MadeRow keys;
    keys.id = QStringLiteral("ID");
    keys.ext = QStringLiteral("EXT");
    keys.resolution = QStringLiteral("RESOLUTION");
    keys.fps = QStringLiteral("FPS");
    keys.size = QStringLiteral("FILESIZE");
    keys.tbr = QStringLiteral("TBR");
    keys.proto = QStringLiteral("PROTO");
    keys.vcodec = QStringLiteral("VCODEC");
    keys.acodec = QStringLiteral("ACODEC");
    keys.moreInfo = QStringLiteral("MORE INFO");
    return tableLine(keys);
}

// A format read from a made-up row; null when the row is refused.
inline std::unique_ptr<ASVideoFormat> madeFormat(const MadeRow& row)
{
    auto format = std::make_unique<ASVideoFormat>();
    if (!format->loadInfo(tableLine(row), tableHeader()))
        return nullptr;
    return format;
}

inline MadeRow videoOnlyRow(const QString& id, const QString& ext, const QString& resolution, const QString& size = QString())
{
    MadeRow row;
    row.id = id;
    row.ext = ext;
    row.resolution = resolution;
    row.size = size;
    row.acodec = QStringLiteral("video only");
    return row;
}

inline MadeRow audioOnlyRow(const QString& id, const QString& ext, const QString& size = QString())
{
    MadeRow row;
    row.id = id;
    row.ext = ext;
    row.resolution = QStringLiteral("audio only");
    row.size = size;
    row.vcodec = QStringLiteral("audio only");
    return row;
}

} // namespace downloader_test
