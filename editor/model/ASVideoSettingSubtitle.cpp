/*
 * Keeps the chosen subtitle source, either an external file path or an embedded stream index of
 * the media file, plus the lists and indexes a chooser shows. Setters store under the value lock;
 * the choosing setters also request a subtitle graph update. subtitleFilter checks the chosen
 * source and builds or refreshes the single step, recording a problem text when it cannot, and
 * filterArr wraps that result. Only the two indexes and the path are stored; the lists are rebuilt
 * from the path on read.
 */
#include "ASVideoSettingSubtitle.h"

#include <cstdlib>

#include "ASEditMediaCheck.h"
#include "ASEditorStorageKeys.h"
#include "ASFilterPathEscape.h"
#include "ASLocalPath.h"
#include "ASStorage.h"
#include "ASSubtitleParameter.h"

using namespace ASEditorStorageKeys;

namespace {

const char* const kClassName = "ASVideoSettingSubtitle";
const QString kNone = QStringLiteral("None");
const QString kOther = QStringLiteral("Other");

} // namespace

// The external list starts as None and Other; readFromStorage inserts a loaded path between them.
ASVideoSettingSubtitle::ASVideoSettingSubtitle() : m_externalList{kNone, kOther}, m_embeddedList{kNone} {}

ASVideoSettingSubtitle::~ASVideoSettingSubtitle()
{
    if (m_subtitleParameter)
        m_subtitleParameter->release();
}

void ASVideoSettingSubtitle::setMediaFilePath(const QString& path)
{
    ValueLock lock(m_values);
    m_mediaFilePath = path;
}

QString ASVideoSettingSubtitle::mediaFilePath() const
{
    return lockedValue(m_mediaFilePath);
}

// For an index above 0 the media file becomes the subtitle path; 0 sets the path to None but
// leaves m_embedded as it was.
void ASVideoSettingSubtitle::setEmbeddedSubTitleIdx(int32_t index)
{
    {
        ValueLock lock(m_values);
        m_embeddedSubTitleIdx = index;
        if (index > 0) {
            m_embedded = true;
            m_subTitlePath = m_mediaFilePath;
        } else {
            m_subTitlePath = kNone;
        }
    }
    updateGraph(true, ASFilterParameterTypeSubtitle);
}

int32_t ASVideoSettingSubtitle::embeddedSubTitleIdx() const
{
    return lockedValue(m_embeddedSubTitleIdx);
}

// The update runs even for None, but its result is dropped then, so callers get false for None
// whatever the update did.
bool ASVideoSettingSubtitle::setSubTitlePathWith(const QString& path)
{
    {
        ValueLock lock(m_values);
        m_embedded = false;
        m_subTitlePath = path;
    }
    const bool updated = updateGraph(true, ASFilterParameterTypeSubtitle);
    return path == kNone ? false : updated;
}

QString ASVideoSettingSubtitle::subTitlePath() const
{
    return lockedValue(m_subTitlePath);
}

void ASVideoSettingSubtitle::setExternalSubTitleIdx(int32_t index)
{
    ValueLock lock(m_values);
    m_externalSubTitleIdx = index;
}

int32_t ASVideoSettingSubtitle::externalSubTitleIdx() const
{
    return lockedValue(m_externalSubTitleIdx);
}

bool ASVideoSettingSubtitle::isEmbedded() const
{
    return lockedValue(m_embedded);
}

QStringList ASVideoSettingSubtitle::externalList() const
{
    return lockedValue(m_externalList);
}

QStringList ASVideoSettingSubtitle::embeddedList() const
{
    return lockedValue(m_embeddedList);
}

void ASVideoSettingSubtitle::setEmbeddedList(const QStringList& list)
{
    ValueLock lock(m_values);
    m_embeddedList = list;
}

void ASVideoSettingSubtitle::resetToDefault()
{
    {
        ValueLock lock(m_values);
        m_subTitlePath = kNone;
        m_embedded = false;
        m_embeddedSubTitleIdx = 0;
        m_externalSubTitleIdx = 0;
    }
    updateGraph(true, ASFilterParameterTypeSubtitle);
}

QString ASVideoSettingSubtitle::editName() const
{
    ValueLock lock(m_values);
    if (m_embedded)
        return QStringLiteral("subtitle stream %1 of %2").arg(m_embeddedSubTitleIdx).arg(m_subTitlePath);
    return QStringLiteral("the subtitle %1").arg(m_subTitlePath);
}

// The step problem is cleared first so a message from an earlier failed check does not outlive a
// good one. The stream is the embedded index minus one: index 2 picks stream 1, index 0 gives -1.
ASSubtitleParameter* ASVideoSettingSubtitle::subtitleFilter()
{
    ValueLock lock(m_values);
    setStepProblem(QString());
    if (m_subTitlePath.isEmpty() || m_subTitlePath == kNone)
        return nullptr;
    const int stream = m_embeddedSubTitleIdx - 1;
    // Checked as the renderer will read it: a file it cannot draw from would
    // leave the picture without subtitles and without a word.
    QString problem;
    // A problem from resolving the path is kept only when no source comes back; otherwise the
    // subtitle check's result replaces it.
    const QString source = ASLocalPath::resolve(m_subTitlePath, &problem);
    if (!source.isEmpty())
        problem = ASEditMediaCheck::subtitleProblem(source, stream);
    if (!problem.isEmpty()) {
        // Prefixed with the edit name, as in "the subtitle a.srt: " followed by the problem.
        setStepProblem(editName() + QStringLiteral(": ") + problem);
        return nullptr;
    }
    const QByteArray path = ASFilterPathEscape::escape(ASLocalPath::ffmpegName(source));
    if (m_subtitleParameter)
        m_subtitleParameter->updateParameter(path.constData(), stream);
    else
        m_subtitleParameter = new ASSubtitleParameter(path.constData(), stream);
    return m_subtitleParameter;
}

std::vector<ASFilterParameter*> ASVideoSettingSubtitle::filterArr()
{
    ASSubtitleParameter* step = subtitleFilter();
    if (!step)
        return {};
    return {step};
}

// Returns false, changing nothing, when the section is missing. "m_exbeddedSubTitleIdx" is the
// stored spelling of the external index key, shared with writeToStorage. The string from
// readStringForKey is freed here; a null one leaves the path empty.
bool ASVideoSettingSubtitle::readFromStorage(ASStorage* storage, int index)
{
    const std::string section = sectionName(kClassName, index);
    if (!storage->startReadSection(section.c_str()))
        return false;
    {
        ValueLock lock(m_values);
        m_embeddedSubTitleIdx = readInt(storage, "m_embeddedSubTitleIdx", 0);
        m_externalSubTitleIdx = readInt(storage, "m_exbeddedSubTitleIdx", 0);
        char* path = storage->readStringForKey("m_subTitlePath");
        m_subTitlePath = path ? QString::fromUtf8(path) : QString();
        free(path);
        m_externalList = QStringList{kNone};
        if (!m_subTitlePath.isEmpty())
            m_externalList << m_subTitlePath;
        m_externalList << kOther;
        // Emptied, not reset to the None entry the constructor gives it.
        m_embeddedList.clear();
        // An embedded choice keeps its stream: resetting it to the first
        // stream would burn another track than the one saved.
        m_embedded = m_embeddedSubTitleIdx > 0;
        // A saved path makes the list None, path, Other: the external index then points at the
        // path, and for an external choice the embedded index becomes 1, so subtitleFilter asks
        // for stream 0 of the file.
        if (m_externalList.size() > 2) {
            if (!m_embedded)
                m_embeddedSubTitleIdx = 1;
            m_externalSubTitleIdx = 1;
        }
        if (m_subtitleParameter) {
            m_subtitleParameter->release();
            m_subtitleParameter = nullptr;
        }
    }
    setDelegate(nullptr);
    storage->endReadSection(section.c_str());
    return true;
}

void ASVideoSettingSubtitle::writeToStorage(ASStorage* storage, int index)
{
    const std::string section = sectionName(kClassName, index);
    ValueLock lock(m_values);
    storage->startSection(section.c_str());
    writeInt(storage, "m_embeddedSubTitleIdx", m_embeddedSubTitleIdx);
    writeInt(storage, "m_exbeddedSubTitleIdx", m_externalSubTitleIdx);
    storage->writeStringForKey("m_subTitlePath", m_subTitlePath.toUtf8().constData());
    storage->endSection(section.c_str());
}
