/*
 * Turns the parsed job list into runnable jobs. plan() runs planJob() on every entry, which fills
 * gaps from Defaults, makes or reuses presets through presetFor() and editing options through
 * editsFor(), and checks the times; only then are jobs owned by other shards dropped.
 */
#include "JTCliJobListPlan.h"

#include "JTCliConvertChoices.h"
#include "JTCliEditOptions.h"
#include "JTPresetCatalogue.h"

#include "ASFormatDescription.h"

#include <algorithm>

namespace {

bool timeOf(const char* key, const QString& text, int64_t fallback, int64_t* ticks, QString* problem)
{
    *ticks = fallback;
    bool outOfRange = false;
    // The fallback is set first, so an empty text keeps the command line's value.
    if (text.isEmpty() || JTCliParseTime(text, ticks, &outOfRange))
        return true;
    *problem = outOfRange ? QStringLiteral("\"%1\" %2 is out of range (at most 100000 hours)").arg(QLatin1String(key), text)
                          : QStringLiteral("\"%1\" %2: times are seconds or hh:mm:ss").arg(QLatin1String(key), text);
    return false;
}

} // namespace

void JTCliJobListPlan::PresetReleaser::operator()(ASFormatDescription* preset) const
{
    preset->release();
}

JTCliJobListPlan::JTCliJobListPlan() = default;

JTCliJobListPlan::~JTCliJobListPlan() = default;

bool JTCliJobListPlan::plan(const JTCliJobList& list, const JTCliShard& shard, const Defaults& defaults,
                            QString* problem)
{
    // Every job is checked, so that all runs sharing the list stop alike.
    for (const JTCliJobList::Job& entry : list.jobs()) {
        QString why;
        if (!planJob(entry, defaults, &why)) {
            *problem = QStringLiteral("job list line %1: %2").arg(entry.line).arg(why);
            return false;
        }
    }
    // Jobs keep their list numbers and order after filtering, so every run divides the same
    // numbering.
    m_jobs.erase(std::remove_if(m_jobs.begin(), m_jobs.end(), [&shard](const Job& job) { return !shard.owns(job.number); }),
                 m_jobs.end());
    return true;
}

bool JTCliJobListPlan::planJob(const JTCliJobList::Job& entry, const Defaults& defaults, QString* problem)
{
    Job job;
    job.number = entry.number;
    job.input = entry.input;
    job.folder = entry.folder.isEmpty() ? defaults.folder : entry.folder;
    job.preset = entry.preset.isEmpty() ? defaults.preset : presetFor(entry.preset, defaults, problem);
    job.edits = entry.edit.isEmpty() ? defaults.edits : editsFor(entry.edit, problem);
    // A failed lookup has already written its reason; an empty edit keeps the default, which may
    // be null.
    if (!job.preset || (!entry.edit.isEmpty() && !job.edits))
        return false;
    if (!timeOf("start", entry.start, defaults.start, &job.start, problem)
        || !timeOf("end", entry.end, defaults.end, &job.end, problem))
        return false;
    // The edit file's trim window fills in only where start or end is still 0 after the job and
    // the command line.
    if (!entry.edit.isEmpty())
        job.edits->resolveWindow(&job.start, &job.end);
    // End 0 means to the end; otherwise start 30 s with end 10 s is refused.
    if (job.end != 0 && job.end <= job.start) {
        *problem = QStringLiteral("\"end\" must come after \"start\"");
        return false;
    }
    m_jobs.push_back(job);
    return true;
}

// Jobs naming the same preset share one copy.
const ASFormatDescription* JTCliJobListPlan::presetFor(const QString& text, const Defaults& defaults, QString* problem)
{
    for (size_t i = 0; i < m_presetTexts.size(); ++i) {
        // The match is on the exact text, so the same preset named once by address and once by
        // name gets two copies.
        if (m_presetTexts[i] == text)
            return m_presets[i].get();
    }
    const ASFormatDescription* shipped = defaults.catalogue->find(text, problem);
    if (!shipped)
        return nullptr;
    // The shipped preset is copied so that the advanced choices change only this copy; a copy that
    // fails applyTo is released, not kept.
    std::unique_ptr<ASFormatDescription, PresetReleaser> preset(new ASFormatDescription(*shipped));
    if (defaults.choices && !defaults.choices->applyTo(preset.get(), problem))
        return nullptr;
    m_presetTexts.push_back(text);
    m_presets.push_back(std::move(preset));
    return m_presets.back().get();
}

const JTCliEditOptions* JTCliJobListPlan::editsFor(const QString& file, QString* problem)
{
    // Each job with an edit file gets its own options object, even for a file that another job
    // named; it lives as long as the plan.
    auto edits = std::make_unique<JTCliEditOptions>();
    QStringList rest;
    if (!edits->parse({ QStringLiteral("--edit"), file }, &rest, problem) || !edits->prepare(problem))
        return nullptr;
    m_edits.push_back(std::move(edits));
    return m_edits.back().get();
}
