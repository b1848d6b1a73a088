/*
 * Keeps a trim range as three atomic tick counts and formats start, end and their difference as
 * two-digit clock parts. It also stores the three times in a numbered section. Each getter and
 * setter touches one atomic, so a reader on another thread sees each time whole but may see a
 * start and an end from different updates.
 */
#include "ASVideoSettingsCut.h"

#include "ASEditorStorageKeys.h"
#include "ASStorage.h"
#include "ASTimebase.h"

#include <cstdlib>
#include <cstring>

using namespace ASEditorStorageKeys;

namespace {

const char* const kClassName = "ASVideoSettingsCut";

// Example: 7 gives "07" and 12 gives "12". Hours are never wrapped, so 120 hours gives "120".
QString twoDigits(int64_t value)
{
    return value <= 9 ? QStringLiteral("0%1").arg(value) : QStringLiteral("%1").arg(value);
}

// Integer division drops the fraction of a second before every split. Ticks worth 3725 seconds
// give 01, 02 and 05.
int64_t wholeSeconds(int64_t ticks) { return ticks / ASTimebase; }
QString hoursOf(int64_t ticks) { return twoDigits(wholeSeconds(ticks) / 3600); }
QString minutesOf(int64_t ticks) { return twoDigits(wholeSeconds(ticks) / 60 % 60); }
QString secondsOf(int64_t ticks) { return twoDigits(wholeSeconds(ticks) % 60); }

} // namespace

ASVideoSettingsCut::ASVideoSettingsCut() = default;

// std::atomic cannot be copied, so each time is loaded from the other item.
ASVideoSettingsCut::ASVideoSettingsCut(const ASVideoSettingsCut& other)
    : ASObject(other), ASStorageObject(other), m_startTime(other.startTime()), m_endTime(other.endTime()),
      m_totalTime(other.totalTime())
{
}

ASVideoSettingsCut::~ASVideoSettingsCut() = default;

// The two stores are separate, so a concurrent reader can briefly see start 0 together with the
// old end.
void ASVideoSettingsCut::resteToDefault()
{
    m_startTime = 0;
    m_endTime = totalTime();
}

QString ASVideoSettingsCut::startTimeHH() const { return hoursOf(startTime()); }
QString ASVideoSettingsCut::startTimeMM() const { return minutesOf(startTime()); }
QString ASVideoSettingsCut::startTimeSS() const { return secondsOf(startTime()); }
QString ASVideoSettingsCut::endTimeHH() const { return hoursOf(endTime()); }
QString ASVideoSettingsCut::endTimeMM() const { return minutesOf(endTime()); }
QString ASVideoSettingsCut::endTimeSS() const { return secondsOf(endTime()); }

QString ASVideoSettingsCut::length() const
{
    const int64_t span = endTime() - startTime();
    return QStringLiteral("%1:%2:%3").arg(hoursOf(span), minutesOf(span), secondsOf(span));
}

bool ASVideoSettingsCut::readFromStorage(ASStorage* storage, int index)
{
    const std::string section = sectionName(kClassName, index);
    if (!storage->startReadSection(section.c_str()))
        return false;
    // Times are stored whole; the storage reads back their low 32 bits, so
    // read the full 8 bytes to keep times beyond 71 minutes.
    auto readTime = [storage](const char* key) -> int64_t {
        // Returns 0 when the key is missing or the stored size is not exactly eight bytes. free
        // also accepts the null buffer of a missing key.
        uint64_t length = 0;
        char* bytes = storage->readBytesForKey(key, &length);
        int64_t value = 0;
        if (bytes && length == sizeof(value))
            memcpy(&value, bytes, sizeof(value));
        free(bytes);
        return value;
    };
    m_startTime = readTime("m_startTime");
    m_endTime = readTime("m_endTime");
    m_totalTime = readTime("m_totalTime");
    storage->endReadSection(section.c_str());
    return true;
}

void ASVideoSettingsCut::writeToStorage(ASStorage* storage, int index)
{
    const std::string section = sectionName(kClassName, index);
    storage->startSection(section.c_str());
    writeInt(storage, "m_startTime", startTime());
    writeInt(storage, "m_endTime", endTime());
    writeInt(storage, "m_totalTime", totalTime());
    storage->endSection(section.c_str());
}
