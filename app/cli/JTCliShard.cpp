/*
 * Parses the --shard value into a JTCliShard; owns then selects every count-th job starting at
 * index.
 */
#include "JTCliShard.h"

#include <QRegularExpression>

bool JTCliShard::parse(const QString& text, JTCliShard* shard, QString* problem)
{
    // At most 9 digits per number, which stays within int for toInt. "3/4" passes, while "4/4" and
    // "0/0" fail the range check below, and text that does not match gives -1 and fails the same
    // way.
    static const QRegularExpression form(QStringLiteral("^\\s*(\\d{1,9})\\s*/\\s*(\\d{1,9})\\s*$"));
    const QRegularExpressionMatch match = form.match(text);
    const int index = match.hasMatch() ? match.captured(1).toInt() : -1;
    const int count = match.hasMatch() ? match.captured(2).toInt() : 0;
    if (count < 1 || index < 0 || index >= count) {
        *problem = QStringLiteral("--shard takes I/N, this run's part I (counted from 0) of N, such as 0/4 ... 3/4; "
                                  "not \"%1\"").arg(text);
        return false;
    }
    shard->index = index;
    shard->count = count;
    return true;
}
