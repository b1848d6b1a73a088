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
// With Mode::Json every change is one JSON object on a line of its own, for
// scripts (see JTCliJsonLine); other lines (message()) are left out. With
// Mode::Quiet nothing is written but the failures, to the standard error
// stream.
//
// Thread-safe: worker threads may update their jobs directly.
//
//   JTCliProgress progress;
//   const int job = progress.addJob("clip.mp4");
//   progress.update(job, 42.0, "1.20MiB/s");
//   progress.finish(job, true);
class JTCliProgress {
public:
    enum class Mode { Auto, Terminal, Plain, Json, Quiet };
    enum class Outcome { Done, Failed, Stopped, Skipped };

    // Auto asks the system whether `stream` is a terminal.
    explicit JTCliProgress(FILE* stream = stdout, Mode mode = Mode::Auto);
    // Leaves the cursor on a fresh line below any bar still shown.
    ~JTCliProgress();

    JTCliProgress(const JTCliProgress&) = delete;
    JTCliProgress& operator=(const JTCliProgress&) = delete;

    bool isTerminal() const { return m_terminal; }
    // Quiet mode only: where failures go (standard error by default).
    void setErrorStream(FILE* stream) { m_errorStream = stream; }
    // Plain mode only: how many percent between two printed lines.
    void setPlainStep(int percent);

    // A new job at 0 %; returns its id for update and finish. `output` is
    // the file it writes, when known (see setOutput).
    int addJob(const QString& label, const QString& output = QString());
    // percent is clamped to 0..100; rate is free text ("1.20MiB/s", "2.5x")
    // and may be empty. The time left is estimated from the job's pace.
    void update(int job, double percent, const QString& rate = QString());
    // Ends a job; its line reads "done" or "failed: <message>".
    // Later calls for the job are ignored.
    void finish(int job, bool succeeded, const QString& message = QString());
    // The same with a stopped job told apart from a failed one (JSON state
    // "stopped"; on a terminal it reads as a failure with the message).
    void finish(int job, Outcome outcome, const QString& message = QString());
    // The file the job writes, reported with its JSON lines.
    void setOutput(int job, const QString& path);
    // The input the job converts. Its last JSON line is then also its
    // result: the keys input, status (the state) and seconds are added.
    void setInput(int job, const QString& input);
    // A line of other output, printed above the bars.
    void message(const QString& line);
    // Terminal only, while no job runs: a line that says what is being done
    // and is written over by the next one; an empty text wipes it.
    void status(const QString& line);

private:
    struct Job {
        QString label;
        double percent = 0.0;
        QString rate;
        QElapsedTimer clock;
        bool finished = false;
        int lastPlainStep = -1;
        QString output;
        QString input;
    };

    // The job's bar, its label shortened to fit `width` characters.
    QString barLine(const Job& job, int width) const;
    QString endLine(const Job& job, bool succeeded, const QString& message) const;
    // Terminal only: redraws the running bars, with `permanent` lines above.
    void redraw(const QStringList& permanent);
    void write(const QString& text);
    void writeJson(int job, const QString& state, const QString& reason);
    static double secondsLeft(const Job& job);
    int terminalWidth() const;
    Job* findJob(int job);

    FILE* m_stream;
    FILE* m_errorStream = stderr;
    Mode m_mode;
    bool m_terminal;
    int m_plainStep = 10;
    std::vector<Job> m_jobs;
    // Bars drawn on the terminal below the permanent output (cursor on the last).
    int m_drawnLines = 0;
    QMutex m_mutex;
};
