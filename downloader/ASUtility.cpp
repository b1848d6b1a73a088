#include "ASUtility.h"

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
