#pragma once

#include <QTimer>
#include <QWidget>

#include <atomic>
#include <cstdint>

#include "WendloDelegate.h"

class ASDemuxerSource;
class ASVideoPlayerControl;
class ASVideoWidget;
class JTMedia;

namespace Ui {
class JTPlayerUI;
}

// The preview player: one window that plays a media item of a list (with its
// cut and effects) or a file, with an overlay bar for play/pause, stop,
// snapshot, position and volume. Keys: Space plays or pauses, Escape closes,
// Left and Right seek 5 s back and forward. The controller calls the delegate
// operations on its own thread; they reach the widgets only through queued
// signals. GUI thread otherwise.
class JTPlayer : public QWidget, public WendloDelegate {
    Q_OBJECT
public:
    // The single window, made on first use without a parent.
    static JTPlayer* instance();
    // The window when it has been made, else null.
    static JTPlayer* existingInstance();
    // Stops and lets go of `media` when the window plays it (its list is
    // about to convert or drop it). Does nothing otherwise.
    static void releaseMedia(JTMedia* media);
    ~JTPlayer() override;

    // Plays `media` (retained while shown) from its cut start and shows the
    // window.
    void playMedia(JTMedia* media);
    // Plays the file at `path`; false, showing nothing, when it is no media.
    bool playFile(const QString& path);

    // Milliseconds of the progress slider; see the .cpp for the range rule.
    static int ConvertTimebaseToProgressTicks(int64_t ticks);
    static int64_t ConvertProgressTicksToTimebase(int ms);

    // Borrowed, for tests and the screenshot tour.
    JTMedia* currentMedia() const { return m_media; }
    bool ownsMedia() const { return m_ownsMedia; }
    ASVideoPlayerControl* controller() const { return m_control; }
    Ui::JTPlayerUI* form() const { return ui; }
    // Where the last snapshot went; empty before the first.
    QString lastSnapshot() const { return m_lastSnapshot; }

signals:
    void updateUISignal();
    // `seek` counts the seeks made so far, so late reports can be told apart.
    void positionSignal(qint64 ticks, int seek);

public slots:
    void play();
    void pause(bool wait = false);
    void stop();
    void updateUISlot();
    void sliderReleasedAt(int value);
    void on_volumeSlider_valueChanged(int value);
    void on_playButton_clicked();
    void on_stopButton_clicked();
    void on_snapButton_clicked();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private slots:
    void positionSlot(qint64 ticks, int seek);

private:
    JTPlayer();
    void open(JTMedia* media, bool owned);
    void detachMedia();
    // Borrowed; the media's file source, or null for a DVD title or a merge.
    static ASDemuxerSource* fileSource(JTMedia* media);
    void placeBar();
    void showPosition(int64_t ticks);
    // Seeks to `target` (ticks, clamped to the cut) and shows it at once.
    void seekTo(int64_t target);
    // Seeks by `delta` ticks from where the picture is (or is going).
    void seekBy(int64_t delta);
    void showSnapshotMessage(const QString& path);

    // WendloDelegate, on the player's thread.
    void playerDidPaused(ASObject* player) override;
    void playerDidStopped(ASObject* player) override;
    void playerDidPlaying(ASObject* player) override;
    void playerProcess(ASObject* player, long long ticks) override;
    int playerWillDisplayVideoFrame(ASObject* player, const ASVideoFrame* frame, ASVideoFrame** out,
                                    int count) override;
    int playerWillPlayAudioFrame(ASObject* player, const ASAudioFrame* frame, ASAudioFrame** out) override;

    Ui::JTPlayerUI* ui;
    ASVideoPlayerControl* m_control;
    ASVideoWidget* m_surface = nullptr;
    JTMedia* m_media = nullptr;
    bool m_ownsMedia = false;
    // Whether the window holds one of the media's uses (JTMedia::use).
    bool m_usesMedia = false;
    // What the media's file source did with frames before a seek's target
    // before this window took it; handed back when the window lets go.
    bool m_sourceSkippedBeforeSeekTarget = false;
    // The media's cut, read on the GUI thread only.
    int64_t m_cutStart = 0;
    int64_t m_cutLength = 0;
    std::atomic<long long> m_position{0};
    // Wall-clock milliseconds of the last position shown (player's thread).
    std::atomic<qint64> m_lastUpdateMs{0};
    QString m_lastSnapshot;
    // Hides the snapshot message a few seconds after it was shown.
    QTimer m_snapshotMessageTimer;
    // The place the last seek goes to until the player reports near it (-1
    // when it has), and how many seeks were made.
    std::atomic<long long> m_seekTarget{-1};
    std::atomic<int> m_seekCount{0};
};
