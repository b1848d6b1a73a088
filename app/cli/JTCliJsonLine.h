#pragma once

#include <QJsonValue>
#include <QString>

// One JSON object written as a single line, its keys in the order they were
// added (QJsonDocument would sort them), for the --json output of
// quenra-cli: scripts read one object per line.
//
//   JTCliJsonLine line;
//   line.add("job", 1);
//   line.addOrNull("reason", QString());
//   puts(line.text());   // {"job":1,"reason":null}
class JTCliJsonLine {
public:
    void add(const QString& key, const QJsonValue& value);
    void addNull(const QString& key);
    // An empty text is written as null.
    void addOrNull(const QString& key, const QString& text);
    // The object without a line break.
    QString text() const;

    // `value` as JSON text.
    static QString encode(const QJsonValue& value);

private:
    QString m_members;
};
