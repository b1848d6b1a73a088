#pragma once

#include <QSet>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

#include "JTCliJobList.h"
#include "JTCliShard.h"

class ASFormatDescription;
class JTCliEditOptions;
class JTPresetCatalogue;
struct JTCliConvertChoices;

// The jobs of a job list that one run of "quenra-cli convert --job-list"
// owns (its --shard), each with its preset, window, output folder and
// editing context: the job's own, else the command line's. Every job of
// the list is checked before anything is converted, so that a mistake in
// line 900 stops every run at once, not one of them after hours.
//
// Owns the presets and editing options it makes; the jobs borrow them, so
// the plan outlives them. Main thread.
class JTCliJobListPlan {
public:
    // What a job takes from the command line when it names nothing.
    struct Defaults {
        const JTPresetCatalogue* catalogue = nullptr;
        // Advanced settings applied to every job's preset.
        const JTCliConvertChoices* choices = nullptr;
        const ASFormatDescription* preset = nullptr;
        QString folder;
        int64_t start = 0;
        int64_t end = 0;
        const JTCliEditOptions* edits = nullptr;
    };
    struct Job {
        // From the list.
        int number = 0;
        QString input;
        // Borrowed from the plan.
        const ASFormatDescription* preset = nullptr;
        const JTCliEditOptions* edits = nullptr;
        QString folder;
        int64_t start = 0;
        int64_t end = 0;
    };

    JTCliJobListPlan();
    ~JTCliJobListPlan();
    JTCliJobListPlan(const JTCliJobListPlan&) = delete;
    JTCliJobListPlan& operator=(const JTCliJobListPlan&) = delete;

    // The shard's jobs of `list`. False with the reason (naming the line)
    // when a job names a preset, time or edit file that cannot be used.
    bool plan(const JTCliJobList& list, const JTCliShard& shard, const Defaults& defaults, QString* problem);
    const std::vector<Job>& jobs() const { return m_jobs; }

private:
    struct PresetReleaser {
        void operator()(ASFormatDescription* preset) const;
    };

    bool planJob(const JTCliJobList::Job& entry, const Defaults& defaults, QString* problem);
    const ASFormatDescription* presetFor(const QString& text, const Defaults& defaults, QString* problem);
    const JTCliEditOptions* editsFor(const QString& file, QString* problem);

    std::vector<Job> m_jobs;
    std::vector<std::unique_ptr<ASFormatDescription, PresetReleaser>> m_presets;
    std::vector<QString> m_presetTexts;
    std::vector<std::unique_ptr<JTCliEditOptions>> m_edits;
};
