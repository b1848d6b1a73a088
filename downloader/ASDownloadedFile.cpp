/*
 * Checks a file a download tool left behind before it is used. The file must exist, be non-empty
 * and readable, and its first bytes must carry the signature its extension calls for. An unknown
 * extension passes unless the start looks like a page or JSON, which catches an error answer saved
 * under the media's name. problem returns an empty string for a file that passes, and otherwise a
 * sentence saying what is wrong.
 */
#include "ASDownloadedFile.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace {

// Every signature checked here lies within the first eight bytes, and text is judged on the first
// 64 bytes after trimming.
const qint64 kHeadBytes = 4096;

bool isIsoMedia(const QByteArray& head)
{
    // A box size, then one of the box types an MP4 or QuickTime file starts with.
    static const char* const boxes[] = {"ftyp", "moov", "mdat", "free", "skip", "wide", "pnot", "styp", "sidx", "moof"};
    // Bytes 4 to 7 are compared. A head shorter than eight bytes gives a shorter type, which never
    // matches.
    const QByteArray type = head.mid(4, 4);
    for (const char* box : boxes) {
        if (type == box)
            return true;
    }
    return false;
}

bool isMatroska(const QByteArray& head)
{
    return head.startsWith("\x1A\x45\xDF\xA3");
}

bool isMpegAudio(const QByteArray& head)
{
    if (head.startsWith("ID3"))
        return true;
    // Without the "ID3" start, the first byte must be 0xFF and the top three bits of the second
    // byte must be set.
    return head.size() >= 2 && uchar(head.at(0)) == 0xFF && (uchar(head.at(1)) & 0xE0) == 0xE0;
}

// True when the extension is one of ours and the head carries its signature;
// `known` tells whether the extension was one of ours at all.
bool matchesSignature(const QString& extension, const QByteArray& head, bool* known)
{
    *known = true;
    const QString ext = extension.toLower();
    if (QStringList{"mp4", "m4a", "m4v", "mov", "3gp", "3g2"}.contains(ext))
        return isIsoMedia(head);
    if (QStringList{"webm", "weba", "mkv", "mka"}.contains(ext))
        return isMatroska(head);
    if (ext == QLatin1String("mp3"))
        return isMpegAudio(head);
    if (QStringList{"ogg", "oga", "opus"}.contains(ext))
        return head.startsWith("OggS");
    if (ext == QLatin1String("flv"))
        return head.startsWith("FLV");
    if (ext == QLatin1String("wav"))
        return head.startsWith("RIFF");
    if (ext == QLatin1String("flac"))
        return head.startsWith("fLaC");
    *known = false;
    return false;
}

// A page or an API answer saved under the media's name.
bool looksLikeText(const QByteArray& head)
{
    // Leading whitespace is dropped and case is ignored, so " <HTML>" and "<!DOCTYPE html>" both
    // count as text.
    const QByteArray start = head.trimmed().left(64).toLower();
    return start.startsWith("<!doctype") || start.startsWith("<html") || start.startsWith("<?xml")
        || start.startsWith("<head") || start.startsWith("{") || start.startsWith("[");
}

QString describe(const QByteArray& head)
{
    const QByteArray start = head.trimmed().left(64).toLower();
    // Any start with "<", XML included, is called a web page.
    if (start.startsWith("<"))
        return QStringLiteral("a web page");
    if (start.startsWith("{") || start.startsWith("["))
        return QStringLiteral("JSON text");
    return QStringLiteral("something else");
}

} // namespace

QString ASDownloadedFile::problem(const QString& path, const QString& extension)
{
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("The tool left no downloaded file.");
    if (info.size() == 0)
        return QStringLiteral("The tool left an empty file.");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("The downloaded file cannot be read: %1").arg(file.errorString());
    // Only the head is read, so damage further into the file goes unnoticed.
    const QByteArray head = file.read(kHeadBytes);
    bool known = false;
    const bool matches = matchesSignature(extension, head, &known);
    // A known extension must match its signature even when the head is no text. An unknown one
    // fails only on text: for example, "bin" with a head of "{..." gives "The downloaded file is
    // not bin media: it holds JSON text (N bytes)."
    if (matches || (!known && !looksLikeText(head)))
        return QString();
    return QStringLiteral("The downloaded file is not %1 media: it holds %2 (%3 bytes).")
        .arg(extension, describe(head))
        .arg(info.size());
}
