#include "ASUtility.h"

#include <QSet>
#include <QStandardPaths>
#include <QTextCodec>

QString ASUtility::cachePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::TempLocation);
}

QString ASUtility::removeWhiteSpace(const QString& text)
{
    return text.simplified();
}

QString ASUtility::toUnicode(const QByteArray& bytes, int& usedFallback)
{
    usedFallback = 0;
    QTextCodec* utf8 = QTextCodec::codecForName("UTF-8");
    QTextCodec::ConverterState state;
    const QString text = utf8->toUnicode(bytes.constData(), int(bytes.size()), &state);
    if (state.invalidChars == 0)
        return text;
    usedFallback = 1;
    QTextCodec* gbk = QTextCodec::codecForName("GBK");
    // Without a GBK codec the UTF-8 reading, replacement characters and all,
    // is still the best text there is.
    return gbk ? gbk->toUnicode(bytes) : text;
}

QString ASUtility::withoutExtension(const QString& text)
{
    const qsizetype dot = text.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? text : text.left(dot);
}

bool ASUtility::isPlainFileName(const QString& name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')) || name.trimmed().isEmpty())
        return false;
    static const QString forbidden = QStringLiteral("/\\:*?\"<>|");
    for (const QChar c : name) {
        if (c.category() == QChar::Other_Control || forbidden.contains(c))
            return false;
    }
    return true;
}

bool ASUtility::isMediaExtension(const QString& extension)
{
    // The audio and video extensions the tool knows (its MEDIA_EXTENSIONS)
    // and the MPEG transport stream it may leave from a live stream.
    static const QSet<QString> known{
        "3g2",  "3gp", "aac", "aiff", "alac", "ape",  "asf", "avi",  "divx", "f4a", "f4b",  "f4v",
        "flac", "flv", "m4a", "m4b",  "m4p",  "m4r",  "m4v", "mk3d", "mka",  "mkv", "mov",  "mp3",
        "mp4",  "mpg", "oga", "ogg",  "ogv",  "ogx",  "opus", "spx", "ts",   "vorbis", "wav", "weba",
        "webm", "wma", "wmv",
    };
    return known.contains(extension.toLower());
}
