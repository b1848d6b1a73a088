/*
 * Builds one item over several members and opens their sources together with its own. use() starts
 * a read on each member and, after the last answer, opens the merge's source. It reports true only
 * when all of them opened. unuse() ends every member's read, then the merge's.
 */
#include "JTMergeMedia.h"

#include <memory>
#include <vector>

#include "ASTranscodingMergeSource.h"
#include "JTOutputNaming.h"

JTMergeMedia::JTMergeMedia(const QList<JTMedia*>& members)
    : m_members(members)
    , m_name(QStringLiteral("Merged") + JTOutputNaming::timeSuffix())
{
    std::vector<ASTranscodingSource*> sources;
    for (JTMedia* member : members)
        sources.push_back(member);
    setSource(new ASTranscodingMergeSource(sources), !members.isEmpty());
}

QString JTMergeMedia::defaultOutputName() { return m_name; }

void JTMergeMedia::use(QObject* context, const std::function<void(bool)>& ready)
{
    if (m_members.isEmpty()) {
        JTMedia::use(context, ready);
        return;
    }
    // These are shared because each callback copies them and may run after use() returns; with
    // three members, left goes 3, 2, 1, 0 and the third answer opens the merge.
    auto left = std::make_shared<int>(m_members.size());
    auto allOpened = std::make_shared<bool>(true);
    for (JTMedia* member : m_members) {
        member->use(context, [this, context, ready, left, allOpened](bool opened) {
            *allOpened = *allOpened && opened;
            if (--*left == 0)
                JTMedia::use(context, [ready, allOpened](bool self) { ready(self && *allOpened); });
        });
    }
}

void JTMergeMedia::unuse()
{
    for (JTMedia* member : m_members)
        member->unuse();
    JTMedia::unuse();
}

int64_t JTMergeMedia::firstMemberStart() const
{
    return m_members.isEmpty() ? 0 : m_members.first()->cutStart();
}
