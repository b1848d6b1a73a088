/*
 * Turns one row of the tool's fixed-width format table into an ASVideoFormat and answers questions
 * about that format. loadInfo splits the row and the header at "|" into three segments, and each
 * segment loader finds a key's column in the header and cuts the matching stretch of the row with
 * leftAligned or rightAligned, so cells are placed by header positions rather than by splitting at
 * blanks. Only the first segment can refuse a row: the id and the extension are checked before
 * anything else is read. description, canMerge, betterThan and operator== read through the virtual
 * getters, so a subclass that overrides them changes these answers too.
 */
#include "ASVideoFormat.h"

#include "ASUtility.h"

#include <QRegularExpression>
#include <QStringList>

#include <cmath>

namespace {

// Where the last blank at or before `at` lies in `row`; 0 when there is none.
qsizetype lastBlankAtOrBefore(const QString& row, qsizetype at)
{
    // Starting at min(at, size - 1) stays inside a row shorter than the header; for row "abc def"
    // and at 10 the search starts at 6 and finds the blank at 3.
    for (qsizetype i = qMin(at, row.size() - 1); i >= 0; --i) {
        if (row.at(i) == QLatin1Char(' '))
            return i;
    }
    // A blank at index 0 also gives 0, so callers cannot tell it from no blank; both mean the cell
    // reaches back to the start of the row.
    return 0;
}

// First non-blank character of `header` at or after `from`; -1 when none.
qsizetype nextKeyAt(const QString& header, qsizetype from)
{
    for (qsizetype i = from; i < header.size(); ++i) {
        if (header.at(i) != QLatin1Char(' '))
            return i;
    }
    return -1;
}

// The cell of `key` when its values start where the key starts.
QString leftAligned(const QString& row, const QString& header, const char* key)
{
    const QLatin1String k(key);
    // The first case-insensitive occurrence of the key text in the header fixes the column.
    const qsizetype a = header.indexOf(k, 0, Qt::CaseInsensitive);
    // A row that ends before the key's column has an empty cell there.
    if (a < 0 || a >= row.size())
        return QString();
    const qsizetype next = nextKeyAt(header, a + k.size());
    // For the last key, or a row that ends before the next key's column, the cell is the rest of
    // the row.
    if (next < 0 || next >= row.size())
        return row.mid(a).trimmed();
    // A value wider than its column pushes the next one right; the blank
    // before the next key's column still ends this value.
    const qsizetype blank = lastBlankAtOrBefore(row, next);
    // With header "ID  EXT" and row "137 mp4": a is 0, next is 4, the blank is at 3, so the cell
    // is "137". When no blank lies after a, the cell is cut at the next key's column.
    const qsizetype end = blank > a ? blank : next;
    return row.mid(a, end - a).trimmed();
}

// The cell of `key` when its values end where the key ends.
QString rightAligned(const QString& row, const QString& header, const char* key)
{
    const QLatin1String k(key);
    const qsizetype a = header.indexOf(k, 0, Qt::CaseInsensitive);
    if (a < 0 || a >= row.size())
        return QString();
    // For header "FPS" at 20..22 and row "... 30" with a blank at 20, last is 22 and the cell is
    // mid(20, 3), trimmed to "30".
    const qsizetype last = a + k.size() - 1;
    const qsizetype blank = lastBlankAtOrBefore(row, last);
    return row.mid(blank, last + 1 - blank).trimmed();
}

// "avc1.64001e" -> "avc1"; the whole codec when nothing precedes a dot.
QString shortCodec(const QString& codec)
{
    const QStringList parts = codec.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    return parts.isEmpty() ? codec : parts.first();
}

// The tool's format ids are single words it takes back after "-f": letters,
// digits and a few marks, never a leading "-" that would read as an option.
bool isFormatId(const QString& id)
{
    // \w as the first character rules out a leading "-"; the marks are allowed only after it.
    static const QRegularExpression word(QStringLiteral("^\\w[\\w.=:~-]*$"),
                                         QRegularExpression::UseUnicodePropertiesOption);
    return word.match(id).hasMatch();
}

bool sameExtension(const QString& extension, const char* wanted)
{
    return extension.compare(QLatin1String(wanted), Qt::CaseInsensitive) == 0;
}

} // namespace

ASVideoFormat::ASVideoFormat(QObject* parent)
    : QObject(parent)
    , m_formatCode(QStringLiteral("unknown"))
    , m_extension(QStringLiteral("unknown"))
    , m_resolution(QStringLiteral("unknown"))
    , m_fileSizeText(QStringLiteral("unknown"))
{
}

// QObject cannot be copied, so the base is built with no parent and only the values are taken
// over.
ASVideoFormat::ASVideoFormat(const ASVideoFormat& other)
    : QObject(nullptr)
    , m_formatCode(other.m_formatCode)
    , m_extension(other.m_extension)
    , m_resolution(other.m_resolution)
    , m_width(other.m_width)
    , m_height(other.m_height)
    , m_fps(other.m_fps)
    , m_channels(other.m_channels)
    , m_tbr(other.m_tbr)
    , m_proto(other.m_proto)
    , m_vcodec(other.m_vcodec)
    , m_acodec(other.m_acodec)
    , m_vbr(other.m_vbr)
    , m_abr(other.m_abr)
    , m_asr(other.m_asr)
    , m_hdr(other.m_hdr)
    , m_moreInfo(other.m_moreInfo)
    , m_fileSizeText(other.m_fileSizeText)
    , m_fileSizeBytes(other.m_fileSizeBytes)
{
}

ASVideoFormat::~ASVideoFormat() = default;

bool ASVideoFormat::loadInfo(const QString& row, const QString& header)
{
    // Short lines such as blank chatter are refused before any splitting.
    if (row.size() < 8 || header.size() < 8)
        return false;
    // Empty parts are skipped, so a row with an empty segment yields fewer than three parts and is
    // refused.
    const QStringList rowParts = row.split(QLatin1Char('|'), Qt::SkipEmptyParts);
    const QStringList headerParts = header.split(QLatin1Char('|'), Qt::SkipEmptyParts);
    if (rowParts.size() != 3 || headerParts.size() != 3)
        return false;
    if (!loadFirstSegment(rowParts.at(0), headerParts.at(0)))
        return false;
    // These segments cannot refuse a row; a key missing from the header leaves its value empty.
    loadSecondSegment(rowParts.at(1), headerParts.at(1));
    loadThirdSegment(rowParts.at(2), headerParts.at(2));
    // Storyboards are still pictures, not something to download as a video.
    return !m_vcodec.contains(QLatin1String("images"));
}

bool ASVideoFormat::loadFirstSegment(const QString& row, const QString& header)
{
    // A row whose id or extension is not one the tool makes is no format
    // but garbage that happens to hold the column separators.
    m_formatCode = leftAligned(row, header, ASFormatIDKey);
    if (!isFormatId(m_formatCode))
        return false;
    m_extension = leftAligned(row, header, ASFormatExtKey);
    if (!ASUtility::isMediaExtension(m_extension))
        return false;
    m_resolution = leftAligned(row, header, ASFormatResolutionKey);
    if (!m_resolution.isEmpty()) {
        // "1920x1080" gives 1920 and 1080; "audio only" has no 'x', so both become 0. An empty
        // cell leaves the earlier values untouched.
        const QStringList size = m_resolution.split(QLatin1Char('x'), Qt::SkipEmptyParts);
        m_width = size.size() == 2 ? size.at(0).toInt() : 0;
        m_height = size.size() == 2 ? size.at(1).toInt() : 0;
    }
    // An empty or unreadable cell gives 0.
    m_fps = rightAligned(row, header, ASFormatFPSKey).toFloat();
    m_hdr = leftAligned(row, header, ASFormatHDRKey);
    m_channels = rightAligned(row, header, ASFormatCHKey).toInt();
    return true;
}

void ASVideoFormat::loadSecondSegment(const QString& row, const QString& header)
{
    m_fileSizeText = rightAligned(row, header, ASFormatFileSizeKey);
    // The "unknown" text is replaced even by an empty cell; the byte count then stays at its
    // earlier value.
    if (!m_fileSizeText.isEmpty())
        m_fileSizeBytes = bytesFromSizeText(m_fileSizeText);
    m_tbr = rightAligned(row, header, ASFormatTBRKey);
    m_proto = leftAligned(row, header, ASFormatProtoKey);
}

void ASVideoFormat::loadThirdSegment(const QString& row, const QString& header)
{
    m_vcodec = leftAligned(row, header, ASFormatVCodecKey);
    m_vbr = rightAligned(row, header, ASFormatVBRKey);
    m_acodec = leftAligned(row, header, ASFormatACodecKey);
    m_abr = rightAligned(row, header, ASFormatABRKey);
    m_asr = rightAligned(row, header, ASFormatASRKey);
    m_moreInfo = leftAligned(row, header, ASFormatMoreInfo);
}

quint64 ASVideoFormat::bytesFromSizeText(const QString& text)
{
    // "~" marks the tool's estimate; the number follows it.
    const qsizetype start = text.indexOf(QLatin1Char('~')) + 1;
    static const struct {
        char unit;
        double factor;
    } units[] = {{'K', 1024.0}, {'M', 1024.0 * 1024.0}, {'G', 1024.0 * 1024.0 * 1024.0}};
    for (const auto& u : units) {
        // Units are tried in K, M, G order and the first one found wins; a unit letter at position
        // 0 has no number before it and is skipped. For "1.50MiB" no K is found, M is at 4, and
        // 1.50 × 1048576 = 1572864.
        const qsizetype at = text.indexOf(QLatin1Char(u.unit), 0, Qt::CaseInsensitive);
        if (at <= 0)
            continue;
        const double bytes = double(text.mid(start, at - start).trimmed().toFloat()) * u.factor;
        return bytes > 0.0 ? quint64(bytes) : 0;
    }
    // With no unit the text must be a plain integer; toULongLong gives 0 when it is not.
    return text.mid(start).trimmed().toULongLong();
}

bool ASVideoFormat::audioOnly() const
{
    const QString codec = vcodec();
    return codec.isEmpty() || codec.contains(QLatin1String("audio only"));
}

bool ASVideoFormat::videoOnly() const
{
    const QString codec = acodec();
    return codec.isEmpty() || codec.contains(QLatin1String("video only"));
}

QString ASVideoFormat::acodec_short() const
{
    return shortCodec(acodec());
}

QString ASVideoFormat::vcodec_short() const
{
    return shortCodec(vcodec());
}

QString ASVideoFormat::description() const
{
    const QString rate = tbr();
    if (audioOnly()) {
        const QString head = extension() + QLatin1Char('(') + acodec_short() + QLatin1Char(')');
        return rate.isEmpty() ? head : head + QLatin1String(" - ") + rate;
    }
    const QString head = extension() + QLatin1Char('(') + vcodec_short() + QLatin1Char(')') + QLatin1String(" - ");
    // With an empty tbr the text is, e.g., "mp4(avc1) - 640x360".
    return rate.isEmpty() ? head + resolution() : head + rate + QLatin1Char(' ') + resolution();
}

bool ASVideoFormat::isMP4() const { return sameExtension(extension(), "mp4"); }
bool ASVideoFormat::isMP3() const { return sameExtension(extension(), "mp3"); }
bool ASVideoFormat::isM4A() const { return sameExtension(extension(), "m4a"); }
bool ASVideoFormat::isWebM() const { return sameExtension(extension(), "webm"); }
bool ASVideoFormat::isWebA() const { return sameExtension(extension(), "weba"); }
bool ASVideoFormat::isMKV() const { return sameExtension(extension(), "mkv"); }
bool ASVideoFormat::isMKA() const { return sameExtension(extension(), "mka"); }

bool ASVideoFormat::canMerge(const ASVideoFormat* audio) const
{
    // Only a format with video and no audio can take a format with audio and no video.
    if (!audio || audioOnly() || !videoOnly() || !audio->audioOnly())
        return false;
    if (isMP4())
        return audio->isMP3() || audio->isM4A();
    if (isWebM())
        return audio->isMP3() || audio->isM4A() || audio->isWebA() || audio->isWebM();
    if (isMKV())
        return audio->isMKA() || audio->isMP3() || audio->isM4A();
    return false;
}

bool ASVideoFormat::betterThan(const ASVideoFormat* other) const
{
    if (!other)
        return true;
    // Two audio-only formats skip the picture comparison and are ordered by bytes alone.
    if (!audioOnly() || !other->audioOnly()) {
        if (audioOnly())
            return false;
        if (other->audioOnly())
            return true;
        if (width() != other->width())
            return width() > other->width();
        if (height() != other->height())
            return height() > other->height();
    }
    // Equal byte counts give false both ways, so neither format is better.
    return bytesFromFormatSize() > other->bytesFromFormatSize();
}

bool ASVideoFormat::operator==(const ASVideoFormat& other) const
{
    if (this == &other)
        return true;
    // The format code and the protocol are left out, so two ids that offer the same stream compare
    // equal.
    return extension() == other.extension() && resolution() == other.resolution()
        && width() == other.width() && height() == other.height()
        && std::fabs(fps() - other.fps()) <= 0.01f && channel() == other.channel()
        && tbr() == other.tbr() && vcodec() == other.vcodec() && acodec() == other.acodec()
        && vbr() == other.vbr() && abr() == other.abr() && asr() == other.asr()
        && hdr() == other.hdr() && moreInfo() == other.moreInfo()
        && formatSize() == other.formatSize() && bytesFromFormatSize() == other.bytesFromFormatSize();
}
