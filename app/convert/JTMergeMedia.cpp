#include "JTMergeMedia.h"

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

int64_t JTMergeMedia::firstMemberStart() const
{
    return m_members.isEmpty() ? 0 : m_members.first()->cutStart();
}
