#pragma once

#include <QHash>
#include <QSet>
#include <QString>

#include <cstdint>

// What "quenra-cli watch" has done with the files of its folder, kept in one
// file in the output folder ("quenra-watch-journal.jsonl", one JSON object
// per line, appended as each conversion ends) so that a restart never
// converts a file twice:
//
//   {"input":"/in/a.mp4","size":1024,"modified":1700000000000,
//    "status":"done","output":"/out/a.mp4.mkv","reason":null,"time":"..."}
//
// A converted file is never converted again. A file that failed is tried
// once more when it has changed (another size or time of change); after a
// second failure it is left alone. A line cut short by a crash is ignored.
//
// Used on one thread.
class JTCliWatchJournal {
public:
    // A file as it was when looked at.
    struct Signature {
        int64_t size = -1;
        // Milliseconds since 1970.
        int64_t modified = -1;
        bool operator==(const Signature& other) const { return size == other.size && modified == other.modified; }
    };
    enum class Decision {
        // New, or changed after one failure.
        Convert,
        Done,
        // Failed once and unchanged since.
        WaitForChange,
        // Failed twice.
        GivenUp,
    };

    static constexpr const char* kFileName = "quenra-watch-journal.jsonl";

    // The journal of the output folder `folder`; nothing is read yet.
    explicit JTCliWatchJournal(const QString& folder);

    const QString& path() const { return m_path; }
    // Reads what earlier runs recorded; a missing journal is an empty one.
    // False with the reason when it exists but cannot be read.
    bool load(QString* problem);

    Decision decide(const QString& input, const Signature& now) const;
    // Whether `path` is an output recorded here (an output folder inside the
    // watched one must not feed the watch).
    bool isOutput(const QString& path) const;

    // Appends the outcome of a conversion of `input` as it was (`seen`).
    // False with the reason when the journal cannot be written.
    bool recordDone(const QString& input, const Signature& seen, const QString& output, QString* problem);
    bool recordFailed(const QString& input, const Signature& seen, const QString& reason, QString* problem);

    // The signature of the file at `path` now.
    static Signature signatureOf(const QString& path);

private:
    struct State {
        bool done = false;
        int failures = 0;
        Signature failedAs;
    };

    bool record(const QString& input, const Signature& seen, bool done, const QString& outputOrReason,
                QString* problem);
    void apply(const QString& input, const Signature& seen, bool done, const QString& output);

    QString m_path;
    QHash<QString, State> m_states;
    QSet<QString> m_outputs;
    // The file does not end in a line break (a write cut short).
    bool m_needsBreak = false;
};
