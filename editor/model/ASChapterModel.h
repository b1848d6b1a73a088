#pragma once

#include <QString>

#include <cstdint>

#include "ASObject.h"
#include "ASStorageObject.h"

// One chapter mark of a media item: a title and a time (hours, minutes,
// seconds), with the item's duration in whole seconds to check it against.
// Create with new, free with release(). Used on the GUI thread.
class ASChapterModel : public ASObject, public ASStorageObject {
public:
    ASChapterModel();
    ASChapterModel(const ASChapterModel& other);
    ASChapterModel& operator=(const ASChapterModel& other);
    ~ASChapterModel() override;

    const QString& titleStr() const { return m_title; }
    void setTitleStr(const QString& title) { m_title = title; }
    int32_t timeS() const { return m_timeS; }
    int32_t timeM() const { return m_timeM; }
    int32_t timeH() const { return m_timeH; }
    void setTime(int32_t hours, int32_t minutes, int32_t seconds);
    int32_t duration() const { return m_duration; }
    void setDuration(int32_t seconds) { m_duration = seconds; }

    // Two digits for values up to 9 ("07"), the plain number above.
    QString timeHStr() const;
    QString timeMStr() const;
    QString timeSStr() const;
    // Whether the chapter time lies beyond the stored duration.
    bool timeGreaterThanDuration() const;

    // Section "ASChapterModel_<index>"; false when it is absent.
    bool readFromStorage(ASStorage* storage, int index) override;
    void writeToStorage(ASStorage* storage, int index) override;

    // The title the Chapter tab gives its `number`-th new chapter.
    static QString defaultTitle(int number);

private:
    QString m_title;
    int32_t m_timeS = 0;
    int32_t m_timeM = 0;
    int32_t m_timeH = 0;
    int32_t m_duration = 0;
};
