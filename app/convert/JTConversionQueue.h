#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>

class ASFormatDescription;
class JTConversionJob;
class JTMedia;
class JTMergeMedia;

// The conversion list of one page, without a widget: its media items in
// order, the jobs that convert them, and the rules of which run: up to
// `limit` at once (2 on the converter page, 1 when ripping a DVD), in list
// order, the rest Waiting; a finished conversion starts the next. A merge of
// the checked items runs as a job of its own.
//
// GUI thread only, and nothing here waits for a conversion's thread: a
// conversion that is stopped or whose item is removed is given up (its file
// deleted) and winds down on its own. Views (the item cards, the merge
// panel) follow the signals.
class JTConversionQueue : public QObject {
    Q_OBJECT
public:
    explicit JTConversionQueue(int limit, QObject* parent = nullptr);
    // Gives up what still runs; never waits.
    ~JTConversionQueue() override;

    int limit() const { return m_limit; }
    // Takes effect at the next start.
    void setLimit(int limit) { m_limit = limit; }

    // --- the list ---
    // In list order; borrowed (the queue holds a reference to each).
    const QList<JTMedia*>& medias() const { return m_medias; }
    // Retains `media` and appends it.
    void append(JTMedia* media);
    // Retains `media` and puts it at `index` (files open in any order, the
    // list keeps the order they were added in).
    void insert(int index, JTMedia* media);
    // Takes the items off the list and releases them; a conversion of theirs
    // is given up without waiting and its slot goes to the next item.
    void remove(const QList<JTMedia*>& medias);

    // --- converting ---
    // What the Convert button does when nothing converts: paused items
    // resume, Ready ones start up to the limit, the rest wait.
    void convertAll();
    void pauseAll();
    void pause(JTMedia* media);
    void resume(JTMedia* media);
    // Gives one conversion up: its file is deleted and the item is Ready
    // again once the conversion has wound down (isStopping meanwhile). Works
    // for the merge too.
    void stop(JTMedia* media);
    bool isStopping(JTMedia* media) const { return m_stopping.contains(media); }
    // Puts a completed or failed item back to Ready for another run (after
    // its preset changed, say). False, and nothing changes, for an item in
    // a run.
    bool reset(JTMedia* media);
    // A failed item tries again: Ready, and it starts at once when a slot is
    // free, else it waits for one.
    void retry(JTMedia* media);
    // The job converting `media` (the merge included), or null. Borrowed.
    JTConversionJob* jobOf(JTMedia* media) const;

    // Some item converts (or the merge runs).
    bool isConverting() const;
    // Some item (or the merge) is paused.
    bool isPaused() const;
    // Converting or paused: the list's preset and merge choice are fixed.
    bool isBusy() const { return isConverting() || isPaused(); }
    // Some checked item is Ready or Waiting.
    bool hasStartable() const;

    // --- merging ---
    // Joins the checked items, in list order, into one file of `preset`
    // (copied). False when there is nothing to merge or the merge could not
    // start (merge()->failureReason() says why).
    bool startMerge(const ASFormatDescription* preset);
    // Borrowed; null before the first merge. Kept after it ended until the
    // next one or clearMerge().
    JTMergeMedia* merge() const { return m_merge; }
    bool isMerging() const;
    void clearMerge();

    // --- quitting ---
    // Gives every conversion up (their files deleted); returns at once.
    void abandonAll();

signals:
    // Before a conversion starts reading `media`: a preview must let go of it.
    void aboutToConvert(JTMedia* media);
    // The item's state, or what its card shows of its conversion, changed.
    void mediaChanged(JTMedia* media);
    // GUI thread; thinned to steps worth showing. The merge's too.
    void progressChanged(JTMedia* media, double fraction);
    // Items were added or removed.
    void listChanged();
    // The merge started, ended or changed state.
    void mergeChanged();
    // The last conversion of a run has ended and nothing is left to run.
    void allFinished();

private:
    bool startJob(JTMedia* media);
    // Conversions running now, paused ones left out.
    int runningCount() const;
    void jobFinished(JTConversionJob* job);
    // After a conversion ended: the first checked Ready or Waiting item
    // (not `except`) starts.
    void startNext(JTMedia* except = nullptr);
    void giveUp(JTConversionJob* job);
    void noteIdle();

    int m_limit;
    QList<JTMedia*> m_medias;
    QHash<JTMedia*, JTConversionJob*> m_jobs;
    // Items whose conversion was stopped and has not wound down yet.
    QSet<JTMedia*> m_stopping;
    JTMergeMedia* m_merge = nullptr;
    JTConversionJob* m_mergeJob = nullptr;
    bool m_ranSinceIdle = false;
};
