/*
 * Reads a job list. read() splits the file at newlines, skips blank and comment lines through
 * isBlank(), and hands each other line to parseLine(), which checks keys and types and fills a
 * Job. The first bad line stops the whole read with a message naming it.
 */
#include "JTCliJobList.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace {

// A time may be written as a number of seconds or as text ("1:30").
bool timeText(const QJsonValue& value, QString* text)
{
    if (value.isDouble()) {
        *text = QString::number(value.toDouble(), 'g', 12);
        return true;
    }
    if (value.isString()) {
        *text = value.toString();
        return true;
    }
    // A missing or null key is accepted and leaves the text empty; a boolean, array or object is
    // refused.
    return value.isUndefined() || value.isNull();
}

} // namespace

bool JTCliJobList::isBlank(const QString& text)
{
    const QString trimmed = text.trimmed();
    // Lines of only spaces count as blank, and "  # note" is a comment too.
    return trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#'));
}

bool JTCliJobList::parseLine(const QString& text, Job* job, QString* problem)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        *problem = error.error != QJsonParseError::NoError
            ? QStringLiteral("not JSON (%1)").arg(error.errorString())
            : QStringLiteral("a job is a JSON object {\"input\": ...}");
        return false;
    }
    const QJsonObject object = document.object();
    static const QStringList kKeys = { QStringLiteral("input"), QStringLiteral("preset"), QStringLiteral("out"),
                                       QStringLiteral("edit"), QStringLiteral("start"), QStringLiteral("end") };
    // Unknown keys are refused before anything else, so a misspelt "outt" is reported even when
    // "input" is missing.
    for (const QString& key : object.keys()) {
        if (!kKeys.contains(key)) {
            *problem = QStringLiteral("unknown key \"%1\" (the keys are %2)").arg(key, kKeys.join(QStringLiteral(", ")));
            return false;
        }
    }
    struct Text {
        const char* key;
        QString* target;
    };
    for (const Text& field : { Text{ "input", &job->input }, Text{ "preset", &job->preset },
                               Text{ "out", &job->folder }, Text{ "edit", &job->edit } }) {
        const QJsonValue value = object.value(QLatin1String(field.key));
        // Null counts as absent and gives an empty text; a number where text is expected is
        // refused.
        if (!value.isUndefined() && !value.isNull() && !value.isString()) {
            *problem = QStringLiteral("\"%1\" is a text").arg(QLatin1String(field.key));
            return false;
        }
        *field.target = value.toString();
    }
    if (job->input.isEmpty()) {
        *problem = QStringLiteral("no \"input\" file");
        return false;
    }
    if (!timeText(object.value(QLatin1String("start")), &job->start)
        || !timeText(object.value(QLatin1String("end")), &job->end)) {
        *problem = QStringLiteral("\"start\" and \"end\" are seconds or hh:mm:ss");
        return false;
    }
    return true;
}

bool JTCliJobList::read(const QString& file, QString* problem)
{
    QFile list(file);
    if (!list.open(QIODevice::ReadOnly)) {
        *problem = QStringLiteral("cannot read the job list %1: %2").arg(QDir::toNativeSeparators(file), list.errorString());
        return false;
    }
    // Earlier jobs are dropped only once the file has opened, so a failed open keeps them.
    m_jobs.clear();
    const QList<QByteArray> lines = list.readAll().split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        const QString text = QString::fromUtf8(lines.at(i));
        if (isBlank(text))
            continue;
        Job job;
        job.number = int(m_jobs.size());
        job.line = i + 1;
        QString why;
        if (!parseLine(text, &job, &why)) {
            *problem = QStringLiteral("%1 line %2: %3").arg(QDir::toNativeSeparators(file)).arg(i + 1).arg(why);
            return false;
        }
        m_jobs.push_back(job);
    }
    return true;
}
