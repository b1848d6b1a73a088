/*
 * Stores one chapter's title and its hours, minutes and seconds, formats each time part for
 * display, and compares the time with the item's duration. It also saves and restores the title,
 * the time and the duration in a numbered storage section.
 */
#include "ASChapterModel.h"

#include "ASEditorStorageKeys.h"
#include "ASStorage.h"

#include <cstdlib>

using namespace ASEditorStorageKeys;

namespace {

const char* const kClassName = "ASChapterModel";

QString twoDigits(int32_t value)
{
    // Only values up to 9 are padded: 7 gives "07", 12 gives "12" and 120 gives "120".
    return value <= 9 ? QStringLiteral("0%1").arg(value) : QStringLiteral("%1").arg(value);
}

} // namespace

ASChapterModel::ASChapterModel() = default;

ASChapterModel::ASChapterModel(const ASChapterModel& other)
    : ASObject(other), ASStorageObject(other), m_title(other.m_title), m_timeS(other.m_timeS),
      m_timeM(other.m_timeM), m_timeH(other.m_timeH), m_duration(other.m_duration)
{
}

ASChapterModel& ASChapterModel::operator=(const ASChapterModel& other)
{
    if (this != &other) {
        ASObject::operator=(other);
        m_title = other.m_title;
        m_timeS = other.m_timeS;
        m_timeM = other.m_timeM;
        m_timeH = other.m_timeH;
        m_duration = other.m_duration;
    }
    return *this;
}

ASChapterModel::~ASChapterModel() = default;

void ASChapterModel::setTime(int32_t hours, int32_t minutes, int32_t seconds)
{
    m_timeH = hours;
    m_timeM = minutes;
    m_timeS = seconds;
}

QString ASChapterModel::timeHStr() const { return twoDigits(m_timeH); }
QString ASChapterModel::timeMStr() const { return twoDigits(m_timeM); }
QString ASChapterModel::timeSStr() const { return twoDigits(m_timeS); }

bool ASChapterModel::timeGreaterThanDuration() const
{
    // The parts are summed in 64 bits so that large values cannot overflow: 1 h 2 min 5 s is 3725
    // s, and a time equal to the duration does not count as beyond it.
    const int64_t seconds = int64_t(m_timeH) * 3600 + int64_t(m_timeM) * 60 + m_timeS;
    return seconds > m_duration;
}

QString ASChapterModel::defaultTitle(int number)
{
    return QStringLiteral("chapter%1").arg(number);
}

bool ASChapterModel::readFromStorage(ASStorage* storage, int index)
{
    const std::string section = sectionName(kClassName, index);
    // Nothing is changed when the section cannot be opened.
    if (!storage->startReadSection(section.c_str()))
        return false;
    m_timeS = readInt(storage, "m_timeS", 0);
    m_timeM = readInt(storage, "m_timeM", 0);
    m_timeH = readInt(storage, "m_timeH", 0);
    m_duration = readInt(storage, "m_duration", 0);
    // The returned string is the caller's to free with free(); a null result leaves an empty
    // title.
    char* title = storage->readStringForKey("m_titleStr");
    m_title = title ? QString::fromUtf8(title) : QString();
    free(title);
    storage->endReadSection(section.c_str());
    return true;
}

void ASChapterModel::writeToStorage(ASStorage* storage, int index)
{
    const std::string section = sectionName(kClassName, index);
    storage->startSection(section.c_str());
    writeInt(storage, "m_timeS", m_timeS);
    writeInt(storage, "m_timeM", m_timeM);
    writeInt(storage, "m_timeH", m_timeH);
    writeInt(storage, "m_duration", m_duration);
    storage->writeStringForKey("m_titleStr", m_title.toUtf8().constData());
    storage->endSection(section.c_str());
}
