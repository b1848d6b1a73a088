#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "ASTranscodingTaskDelegate.h"

class ASDemuxerSource;
class ASEvent;
class ASOutputFile;
class ASFormatDescription;
class ASTranscodingSource;
class ASTranscodingTask;
class JTCliEditOptions;
class JTCliProgress;

// One conversion of quenra-cli: one input file, or several merged into one
// output. Owns its engine objects (sources, task and, through the task, the
// destination) and is the task's delegate, so the progress bar follows the
// worker thread directly.
//
// Create with new, free with release() after finish(). Driven from the main
// thread; the delegate calls arrive on the task's worker thread.
class JTCliConvertJob : public ASTranscodingTaskDelegate {
public:
    // `inputs` holds one file, or the members of a merge in order. The preset
    // is copied. The window [start, end) is in ticks; end 0 means no end.
    JTCliConvertJob(const QStringList& inputs, const QString& label, const QString& outputPath,
                    const ASFormatDescription& preset, int64_t start, int64_t end);
    // Converts a source opened elsewhere (a DVD title's); the job keeps a
    // reference to it for its run.
    JTCliConvertJob(ASTranscodingSource* source, const QString& label, const QString& outputPath,
                    const ASFormatDescription& preset, int64_t start, int64_t end);
    ~JTCliConvertJob() override;
    JTCliConvertJob(const JTCliConvertJob&) = delete;
    JTCliConvertJob& operator=(const JTCliConvertJob&) = delete;

    const QString& label() const { return m_label; }
    // The wanted output path; after finish() the name the file actually got
    // (another may have taken the wanted one meanwhile).
    const QString& outputPath() const { return m_outputPath; }

    // Applies these editing options (borrowed, outlive the job) to the input.
    void setEdits(const JTCliEditOptions* edits) { m_edits = edits; }
    // Shows the job's progress as bar `bar` of `progress` (borrowed).
    void setProgress(JTCliProgress* progress, int bar);
    // Converts audio stream `stream` of each input (numbered as probe shows
    // them) instead of the one the engine picks; -1 for that one.
    void setAudioTrack(int stream) { m_audioTrack = stream; }
    // Set when the job ends, so that a runner can sleep until then
    // (borrowed, may be shared by several jobs).
    void setDoneEvent(ASEvent* event) { m_doneEvent = event; }
    // Opens the inputs, checks that the preset can be applied to them, opens
    // the encoders and the output file and starts the worker. False with the
    // reason when any of that fails; nothing runs then.
    bool start(QString* problem);
    // Asks a running job to end early; its file is finished normally.
    void stop();
    // Gives a running job up: it ends at once and its file is deleted.
    void abandon();
    bool wasAbandoned() const;
    // Whether the task has reported its end.
    bool isDone() const { return m_done.load(); }
    ASTranscodingCompleteResult result() const { return m_result.load(); }
    // Waits for the worker and frees the engine objects. After isDone().
    // A complete file gets its name (see outputPath()); an incomplete one,
    // or one without a single frame, is removed.
    void finish();
    // Why a finished job failed, as the engine says it.
    const QString& failure() const { return m_failure; }
    // Something the user should know about a job that succeeded anyway.
    const QString& warning() const { return m_warning; }
    // Which streams were copied as they are and where a copied cut starts;
    // empty when everything was encoded.
    const QString& copyNote() const { return m_copyNote; }
    double elapsedSeconds() const;

    void taskStart() override {}
    void taskProcessAtPercent(float percent) override;
    void taskProcessPaused() override {}
    void taskCompleteWithResultCode(ASTranscodingCompleteResult result) override;

private:
    bool openSources(QString* problem);
    bool applyEdits(QString* problem);
    bool windowStartsInside(QString* problem);
    // Whether the written file is complete and worth a name.
    bool outputWorthKeeping() const;
    void nameOutput(bool keep);
    int64_t mediaLength() const;
    void releaseEngineObjects();

    QStringList m_inputs;
    QString m_label;
    QString m_outputPath;
    ASFormatDescription* m_preset;
    int64_t m_start;
    int64_t m_end;
    std::vector<ASDemuxerSource*> m_members;
    ASTranscodingSource* m_source = nullptr;
    // The caller's source, when the job got one instead of input paths.
    ASTranscodingSource* m_given = nullptr;
    ASTranscodingTask* m_task = nullptr;
    JTCliProgress* m_progress = nullptr;
    const JTCliEditOptions* m_edits = nullptr;
    ASEvent* m_doneEvent = nullptr;
    int m_bar = -1;
    int m_audioTrack = -1;
    QElapsedTimer m_clock;
    int64_t m_length = 0;
    QString m_failure;
    QString m_warning;
    QString m_copyNote;
    std::unique_ptr<ASOutputFile> m_output;
    std::atomic<bool> m_done{false};
    bool m_abandoned = false;
    std::atomic<ASTranscodingCompleteResult> m_result{ASTranscodingCompleteFailed};
};
