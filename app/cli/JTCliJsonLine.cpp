#include "JTCliJsonLine.h"

#include <QJsonArray>
#include <QJsonDocument>

void JTCliJsonLine::add(const QString& key, const QJsonValue& value)
{
    if (!m_members.isEmpty())
        m_members += QLatin1Char(',');
    m_members += encode(key) + QLatin1Char(':') + encode(value);
}

void JTCliJsonLine::addNull(const QString& key) { add(key, QJsonValue(QJsonValue::Null)); }

void JTCliJsonLine::addOrNull(const QString& key, const QString& text)
{
    if (text.isEmpty())
        addNull(key);
    else
        add(key, text);
}

QString JTCliJsonLine::text() const { return QLatin1Char('{') + m_members + QLatin1Char('}'); }

QString JTCliJsonLine::encode(const QJsonValue& value)
{
    // Qt writes single values only inside a document; an array of one is
    // the smallest, and its brackets come off again.
    const QByteArray array = QJsonDocument(QJsonArray{ value }).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}
