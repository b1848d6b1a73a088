#pragma once

#include <QList>

#include "JTMedia.h"

// The merge of several media items into one output: their transcoding sides
// played one after another (ASTranscodingMergeSource), each within its cut.
class JTMergeMedia : public JTMedia {
    Q_OBJECT
public:
    // Retains every member (borrowed list) for as long as the merge lives.
    explicit JTMergeMedia(const QList<JTMedia*>& members);
    bool isDVDTitle() const override { return false; }
    QString defaultOutputName() override;
    // The first member's own cut start, where the merged timeline begins.
    int64_t firstMemberStart() const;
    int memberCount() const { return m_members.size(); }
    // The members' sources are opened (and later closed) with the merge's.
    void use(QObject* context, const std::function<void(bool)>& ready) override;
    void unuse() override;
    int64_t convertStart() const override { return firstMemberStart(); }
    int64_t convertEnd() override { return static_cast<int64_t>(getFileDuration()); }

private:
    QList<JTMedia*> m_members;
    QString m_name;
};
