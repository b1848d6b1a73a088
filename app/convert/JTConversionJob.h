#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <atomic>

#include "ASTranscodingTaskDelegate.h"
#include "JTProgressThinner.h"

class ASTranscodingTask;
class JTMedia;

// One conversion run of one media item (a file, a DVD title or a merge): the
// engine's destination and task, the temporary output, and how the run
// ended. The queue makes and drives jobs; nothing here ever waits for the
// task's thread: the task's callbacks come back through queued signals, and
// the job lets go of the engine objects once that thread has ended.
//
// Lifetime: made with new on the GUI thread; delete it (deleteLater) only
// after finished() — or hand it to disown(), which deletes it then.
class JTConversionJob : public QObject, private ASTranscodingTaskDelegate {
    Q_OBJECT
public:
    enum Outcome { Running, Succeeded, Failed, Abandoned };

    // Retains `media` for the job's life.
    explicit JTConversionJob(JTMedia* media, QObject* parent = nullptr);
    ~JTConversionJob() override;

    // Borrowed.
    JTMedia* media() const { return m_media; }

    // Starts the run: the item's source is opened if closed (on a worker),
    // then the output is made under its temporary name and the task starts.
    // A run that cannot start ends with finished() and Failed, the media's
    // failure reason saying why; finished() always comes after this call
    // has returned.
    void start();
    void pause();
    void resume();
    bool isPaused() const { return m_paused; }
    // Gives the run up: the task ends within a picture's work, the output is
    // deleted, and finished() follows with Abandoned. Returns at once.
    void abandon();
    bool isAbandoned() const { return m_abandoned; }
    // The job deletes itself once it has finished (at once when it has).
    void disown();

    // Running until finished(); then how the run ended. The output has its
    // name only for Succeeded.
    Outcome outcome() const { return m_outcome; }
    bool hasEnded() const { return m_outcome != Running; }
    // The last fraction done that reached the GUI thread, 0 to 1.
    double fraction() const { return m_fraction; }
    // Seconds of the source converted per second of work; 0 until known.
    double speed() const;
    // Seconds of work left at the current speed; negative until known.
    double secondsLeft() const;
    // Seconds of work so far, pauses left out.
    double workSeconds() const;
    // What the user should know about a run that succeeded anyway.
    const QString& warning() const { return m_warning; }
    // Which streams were copied as they are and where a copied cut starts;
    // empty when everything was encoded. Final once the job ended.
    const QString& copyNote() const { return m_copyNote; }

    // Jobs started and not ended yet (their source opening, or their task's
    // thread running), in the whole program.
    static int unfinishedCount();
    // At exit, when no event loop delivers their signals any more: waits for
    // the threads of every job left (abandoned ones end within a picture's
    // work) and settles their outputs. Never on a running event loop.
    static void settleAllAtExit();

signals:
    // GUI thread; thinned to steps worth showing.
    void progressChanged(double fraction);
    // GUI thread, once: the task's thread has ended and the output is named
    // or removed.
    void finished();

    // From the task's thread; connected queued inside the job.
    void taskProgressSignal(double fraction);
    void taskCompletedSignal();

private slots:
    void onTaskProgress(double fraction);
    void onTaskCompleted();

private:
    // ASTranscodingTaskDelegate, on the task's thread.
    void taskStart() override {}
    void taskProcessAtPercent(float percent) override;
    void taskProcessPaused() override {}
    void taskCompleteWithResultCode(ASTranscodingCompleteResult result) override;

    // The source is open (or could not be opened): the task starts.
    void begin(bool opened);
    // Returns "" or why the task could not start.
    QString startTask();
    // A run that ended before its task ran.
    void endUnstarted(Outcome outcome, const QString& reason);
    // Emits finished(), once; a disowned job then deletes itself.
    void announceEnd();
    // Once the thread has ended: how the run went, the output named or
    // removed, the engine objects let go.
    void settle();
    void explainFailure();
    int64_t windowLength() const;

    JTMedia* m_media;
    ASTranscodingTask* m_task = nullptr;
    bool m_paused = false;
    bool m_abandoned = false;
    // Between start() and the task's start, while the source opens.
    bool m_starting = false;
    bool m_using = false;
    bool m_disowned = false;
    bool m_announced = false;
    Outcome m_outcome = Running;
    double m_fraction = 0;
    int64_t m_length = 0;
    QElapsedTimer m_clock;
    qint64 m_pausedMs = 0;
    QElapsedTimer m_pauseClock;
    QString m_warning;
    QString m_copyNote;
    // Written on the task's thread before the queued completion.
    std::atomic<ASTranscodingCompleteResult> m_result{ASTranscodingCompleteFailed};
    // The task's thread's; reset before the task starts.
    JTProgressThinner m_thinner;
};
