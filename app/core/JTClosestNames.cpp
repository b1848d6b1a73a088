/*
 * Suggests what a mistyped text meant. Each name is scored by its edit distance to the trimmed,
 * lowered text. A name too far off is kept only when one text contains the other, and then it
 * ranks after every near name. The distinct names are returned best first, up to the limit.
 */
#include "JTClosestNames.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Letters to insert, delete or change to turn one text into the other.
int editDistance(const QString& a, const QString& b)
{
    // Single-row Levenshtein: after pass i, row[j] is the distance between a's first i letters and
    // b's first j letters; diagonal carries the previous pass's row[j-1].
    std::vector<int> row(static_cast<size_t>(b.size()) + 1);
    for (size_t j = 0; j < row.size(); ++j)
        row[j] = static_cast<int>(j);
    for (int i = 1; i <= a.size(); ++i) {
        int diagonal = row[0];
        row[0] = i;
        for (int j = 1; j <= b.size(); ++j) {
            const int above = row[size_t(j)];
            const int cost = a.at(i - 1) == b.at(j - 1) ? 0 : 1;
            row[size_t(j)] = std::min({ above + 1, row[size_t(j - 1)] + 1, diagonal + cost });
            diagonal = above;
        }
    }
    return row.back();
}

} // namespace

QStringList JTClosestNames(const QString& wanted, const QStringList& names, int limit)
{
    const QString key = wanted.trimmed().toLower();
    if (key.isEmpty())
        return {};
    // A typo costs about one letter in three at most.
    const int allowed = std::max(2, static_cast<int>(key.size()) / 3);
    std::vector<std::pair<int, QString>> ranked;
    for (const QString& name : names) {
        const QString candidate = name.toLower();
        int score = editDistance(key, candidate);
        if (score > allowed) {
            if (!candidate.contains(key) && !key.contains(candidate))
                continue;
            // For example, key "mp4" (allowed 2) inside "mp4 video hd" (distance 9) scores 2 + 1 +
            // 9 = 12, which is past every near match.
            score = allowed + 1 + std::abs(int(candidate.size()) - int(key.size()));
        }
        ranked.emplace_back(score, name);
    }
    // A stable sort keeps the callers' order among equal scores.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QStringList closest;
    for (const auto& entry : ranked) {
        if (closest.size() >= limit)
            break;
        // A name listed twice is returned once.
        if (!closest.contains(entry.second))
            closest << entry.second;
    }
    return closest;
}
