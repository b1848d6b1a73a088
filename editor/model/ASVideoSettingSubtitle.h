#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

#include "ASVideoSettingsItem.h"

class ASSubtitleParameter;

// A subtitle burnt into the picture: an external .srt/.ass/.ssa file, or a
// subtitle stream of the media file itself. One subtitle step (type 3) while
// the chosen file is a local regular file whose chosen stream is text.
class ASVideoSettingSubtitle : public ASVideoSettingsItem {
public:
    ASVideoSettingSubtitle();
    ~ASVideoSettingSubtitle() override;

    // The media file whose embedded streams can be chosen (no update).
    void setMediaFilePath(const QString& path);
    QString mediaFilePath() const;
    // `index` > 0 burns embedded stream index - 1 of the media file; 0 none.
    // Updates with type 3.
    void setEmbeddedSubTitleIdx(int32_t index);
    int32_t embeddedSubTitleIdx() const;
    // Burns an external file ("None": nothing). Returns the update's result,
    // false for "None".
    bool setSubTitlePathWith(const QString& path);
    QString subTitlePath() const;
    void setExternalSubTitleIdx(int32_t index);
    int32_t externalSubTitleIdx() const;
    bool isEmbedded() const;
    QStringList externalList() const;
    QStringList embeddedList() const;
    void setEmbeddedList(const QStringList& list);
    // No subtitle, lists back to their first entries; updates with type 3.
    void resetToDefault();

    // The step, reading the chosen file as a local file, or null while none
    // is chosen or it cannot be burnt in (see stepProblem()). Borrowed.
    ASSubtitleParameter* subtitleFilter();

    std::vector<ASFilterParameter*> filterArr() override;
    QString editName() const override;

    bool readFromStorage(ASStorage* storage, int index) override;
    void writeToStorage(ASStorage* storage, int index) override;

private:
    QString m_subTitlePath;
    QString m_mediaFilePath;
    int32_t m_embeddedSubTitleIdx = 0;
    int32_t m_externalSubTitleIdx = 0;
    QStringList m_externalList;
    QStringList m_embeddedList;
    ASSubtitleParameter* m_subtitleParameter = nullptr;
    bool m_embedded = false;
};
