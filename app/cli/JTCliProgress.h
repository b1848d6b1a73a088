#pragma once

#include <QElapsedTimer>
#include <QMutex>
#include <QString>

#include <cstdio>
#include <vector>

// Progress bars of quenra-cli, one per job, each with a label:
//
//   clip.mp4  [##########----------]  50.0%  1.20MiB/s  ETA 00:05
//
// On a terminal the bars of running jobs stay at the bottom and are redrawn
// in place; when a job ends its last line stays above them. When the stream
// is not a terminal, each job prints a plain line whenever its percentage
// passes another step (10 % by default) and one when it ends.
//
// Thread-safe: worker threads may update their jobs directly.
//
//   JTCliProgress progress;
//   const int job = progress.addJob("clip.mp4");
//   progress.update(job, 42.0, "1.20MiB/s");
//   progress.finish(job, true);
class JTCliProgress {
public:
    enum class Mode { Auto, Terminal, Plain };

    // Auto asks the system whether `stream` is a terminal.
    explicit JTCliProgress(FILE* stream = stdout, Mode mode = Mode::Auto);
    // Leaves the cursor on a fresh line below any bar still shown.
    ~JTCliProgress();

    JTCliProgress(const JTCliProgress&) = delete;
    JTCliProgress& operator=(const JTCliProgress&) = delete;

    bool isTerminal() const { return m_terminal; }
    // Plain mode only: how many percent between two printed lines.
    void setPlainStep(int percent);

    // A new job at 0 %; returns its id for update and finish.
    int addJob(const QString& label);
    // percent is clamped to 0..100; rate is free text ("1.20MiB/s", "2.5x")
    // and may be empty. The time left is estimated from the job's pace.
    void update(int job, double percent, const QString& rate = QString());
    // Ends a job; its line reads "done" or "failed: <message>".
    // Later calls for the job are ignored.
    void finish(int job, bool succeeded, const QString& message = QString());
    // A line of other output, printed above the bars.
    void message(const QString& line);

private:
    struct Job {
        QString label;
        double percent = 0.0;
        QString rate;
        QElapsedTimer clock;
        bool finished = false;
        int lastPlainStep = -1;
    };

    // The job's bar, its label shortened to fit `width` characters.
    QString barLine(const Job& job, int width) const;
    QString endLine(const Job& job, bool succeeded, const QString& message) const;
    // Terminal only: redraws the running bars, with `permanent` lines above.
    void redraw(const QStringList& permanent);
    void write(const QString& text);
    int terminalWidth() const;
    Job* findJob(int job);

    FILE* m_stream;
    bool m_terminal;
    int m_plainStep = 10;
    std::vector<Job> m_jobs;
    // Bars drawn on the terminal below the permanent output (cursor on the last).
    int m_drawnLines = 0;
    QMutex m_mutex;
};
