#pragma once

#include <QString>

#include <atomic>
#include <cstdint>

#include "ASObject.h"
#include "ASStorageObject.h"

// The trim range of a media item in ASTimebase ticks: start, end and the
// item's total time. Not applied by the editing context; the conversion reads
// it as its window. Create with new, free with release(). The times may be
// read on a worker thread while the GUI thread sets them.
class ASVideoSettingsCut : public ASObject, public ASStorageObject {
public:
    ASVideoSettingsCut();
    ASVideoSettingsCut(const ASVideoSettingsCut& other);
    ~ASVideoSettingsCut() override;

    int64_t startTime() const { return m_startTime.load(); }
    int64_t endTime() const { return m_endTime.load(); }
    int64_t totalTime() const { return m_totalTime.load(); }
    void setStartTime(int64_t time) { m_startTime = time; }
    void setEndTime(int64_t time) { m_endTime = time; }
    void setTotalTime(int64_t time) { m_totalTime = time; }
    // Start 0, end = total.
    void resteToDefault();

    // Hours, minutes (0-59) and seconds (0-59) of the whole seconds, two
    // digits up to 9 ("07"), the plain number above.
    QString startTimeHH() const;
    QString startTimeMM() const;
    QString startTimeSS() const;
    QString endTimeHH() const;
    QString endTimeMM() const;
    QString endTimeSS() const;
    // end - start as "HH:MM:SS".
    QString length() const;

    // Section "ASVideoSettingsCut_<index>"; false when it is absent.
    bool readFromStorage(ASStorage* storage, int index) override;
    void writeToStorage(ASStorage* storage, int index) override;

private:
    std::atomic<int64_t> m_startTime{0};
    std::atomic<int64_t> m_endTime{0};
    std::atomic<int64_t> m_totalTime{0};
};
