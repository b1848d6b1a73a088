/*
 * Runs the single preview window around an ASVideoPlayerControl. It feeds the controller one
 * JTMedia and keeps the bar's buttons, slider and time label in step with the controller's
 * reports. open() swaps in a new video surface, lets go of the previous media through
 * detachMedia() and starts playing at the cut start; closing the window always detaches. Positions
 * are ASTimebase ticks, shown relative to the cut start, while the slider counts milliseconds of
 * the cut. The delegate methods run on the player's thread, touch only atomics and emit signals
 * whose slots run here. Each seek bumps m_seekCount so that reports from before it are dropped.
 */
#include "JTPlayer.h"

#include "ui_JTPlayer.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMessageBox>
#include <QShortcut>

#include <algorithm>
#include <climits>
#include <cstdio>

#include "ASDemuxerSource.h"
#include "ASTimebase.h"
#include "ASVideoPlayerControl.h"
#include "ASVideoWidget.h"
#include "JTMedia.h"
#include "JTUtility.h"
#include "JTVideo.h"

namespace {
// Set by instance() and cleared by the destructor, so existingInstance() never returns a deleted
// window.
JTPlayer* g_player = nullptr;

// The bar's top sits this far above the window's bottom edge.
constexpr int kBarRise = 110;
// The position display changes at most this often.
constexpr qint64 kDisplayIntervalMs = 500;
// Left and Right seek this far.
const int64_t kKeySeek = 5 * ASTimebase;
// The snapshot message stays this long, and this far from the picture's corner.
constexpr int kSnapshotMessageMs = 4000;
constexpr int kMessageMargin = 12;

// Hours are not wrapped, and negative ticks show as zero. For example, 3725 seconds of ticks gives
// 01:02:05.
QString clockText(int64_t ticks)
{
    const int64_t seconds = ticks > 0 ? ticks / ASTimebase : 0;
    return QString::asprintf("%02d:%02d:%02d", int(seconds / 3600), int(seconds / 60 % 60), int(seconds % 60));
}
} // namespace

JTPlayer* JTPlayer::instance()
{
    // Made without a parent and never deleted here.
    if (!g_player)
        g_player = new JTPlayer();
    return g_player;
}

JTPlayer* JTPlayer::existingInstance() { return g_player; }

void JTPlayer::releaseMedia(JTMedia* media)
{
    // Only the very media being shown is let go. Any other pointer, or null, leaves the window as
    // it is.
    if (g_player && media && g_player->m_media == media) {
        g_player->stop();
        g_player->detachMedia();
        g_player->hide();
    }
}

JTPlayer::JTPlayer()
    : QWidget(nullptr, Qt::Window)
    , ui(new Ui::JTPlayerUI)
    , m_control(nullptr)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_ShowModal);
    m_control = new ASVideoPlayerControl(this);
    m_control->setDelegate(this);
    ui->playBar->hide();
    // This placeholder range is replaced by the cut length in open().
    ui->progressSlider->setRange(0, 10000);
    connect(ui->progressSlider, &JTSlider::sliderReleasedAt, this, &JTPlayer::sliderReleasedAt);
    // A drag's release seeks too, to the value the slider was left at.
    connect(ui->progressSlider, &QSlider::sliderReleased, this,
            [this]() { sliderReleasedAt(ui->progressSlider->value()); });
    // These signals are emitted on the player's thread. Connected to this object, their slots run
    // queued on the GUI thread.
    connect(this, &JTPlayer::updateUISignal, this, &JTPlayer::updateUISlot);
    connect(this, &JTPlayer::positionSignal, this, &JTPlayer::positionSlot);
    m_control->setVolume(float(ui->volumeSlider->value()) / 100.0f);
    // Shortcuts of the window, so that no focused control takes the keys
    // (the bar's controls take no focus either: Space never presses the
    // button clicked last).
    setFocusPolicy(Qt::StrongFocus);
    // Each shortcut is a child of the window, so it lives and dies with it.
    const auto key = [this](int code, auto action) {
        connect(new QShortcut(QKeySequence(code), this), &QShortcut::activated, this, action);
    };
    key(Qt::Key_Space, [this] { on_playButton_clicked(); });
    key(Qt::Key_Escape, [this] { close(); });
    key(Qt::Key_Left, [this] { seekBy(-kKeySeek); });
    key(Qt::Key_Right, [this] { seekBy(kKeySeek); });
    ui->snapshotLabel->hide();
    m_snapshotMessageTimer.setSingleShot(true);
    m_snapshotMessageTimer.setInterval(kSnapshotMessageMs);
    connect(&m_snapshotMessageTimer, &QTimer::timeout, ui->snapshotLabel, &QWidget::hide);
    // There is no media yet, so this takes the stopped branch: play is disabled and the label
    // reads zero.
    updateUISlot();
}

JTPlayer::~JTPlayer()
{
    // The delegate is cleared first, so no callback can reach the object while it is being
    // destroyed.
    m_control->setDelegate(nullptr);
    detachMedia();
    if (g_player == this)
        g_player = nullptr;
    delete ui;
}

int JTPlayer::ConvertTimebaseToProgressTicks(int64_t ticks)
{
    // For example, two and a half ASTimebase units give 2500. Values at or past INT_MAX are capped
    // there with a message on stderr, while negative ones are not clamped.
    const int64_t ms = ticks * 1000 / ASTimebase;
    if (ms >= INT_MAX) {
        std::fprintf(stderr, "Ticks %lld Out of int range(%d)\n", static_cast<long long>(ticks), INT_MAX);
        return INT_MAX;
    }
    return int(ms);
}

// The inverse of the above, rounded down by the integer division.
int64_t JTPlayer::ConvertProgressTicksToTimebase(int ms) { return int64_t(ms) * ASTimebase / 1000; }

ASDemuxerSource* JTPlayer::fileSource(JTMedia* media)
{
    return dynamic_cast<ASDemuxerSource*>(media->source());
}

void JTPlayer::playMedia(JTMedia* media)
{
    if (!media)
        return;
    // The retain keeps the item alive until the callback runs. On failure the callback gives back
    // both the use and the retain. On success open() keeps the retain, and m_usesMedia records the
    // use so that detachMedia gives it back.
    media->retain();
    // A listed file keeps no source open while nobody reads it: the preview
    // starts once it is open again.
    media->use(this, [this, media](bool opened) {
        if (opened) {
            open(media, false);
            m_usesMedia = true;
        } else {
            media->unuse();
            media->release();
        }
    });
}

bool JTPlayer::playFile(const QString& path)
{
    auto* media = new JTVideo(path, nullptr);
    // The window takes over the reference of a valid file (owned is true). An invalid one is
    // released at once and nothing is shown.
    if (!media->isValid()) {
        media->release();
        return false;
    }
    open(media, true);
    return true;
}

void JTPlayer::detachMedia()
{
    if (!m_media)
        return;
    // Waits until the player's thread no longer reads the old media.
    m_control->setDataSource(nullptr);
    // Hands the source back with the skip setting it had before open() changed it.
    if (ASDemuxerSource* file = fileSource(m_media))
        file->setSkipFramesBeforeSeekTarget(m_sourceSkippedBeforeSeekTarget);
    // The use is given back before the release, while the media is surely still alive.
    if (m_usesMedia)
        m_media->unuse();
    m_usesMedia = false;
    m_media->release();
    m_media = nullptr;
    m_ownsMedia = false;
}

void JTPlayer::open(JTMedia* media, bool owned)
{
    // The bar and the message label are moved back to the window first, because deleting the old
    // surface would otherwise delete them as its children.
    if (m_surface) {
        ui->playBar->setParent(this);
        ui->snapshotLabel->setParent(this);
        ui->snapshotLabel->hide();
        m_control->removeWidget(0);
        ui->videoLayout->removeWidget(m_surface);
        delete m_surface;
        m_surface = nullptr;
    }
    m_surface = new ASVideoWidget(this);
    ui->videoLayout->addWidget(m_surface);
    // As children of the surface, the bar and label float over the picture.
    ui->playBar->setParent(m_surface);
    ui->snapshotLabel->setParent(m_surface);
    m_surface->setPlayerControl(m_control);

    // Detaching comes after the surface swap and before the new media is stored, so the old
    // media's flags and release are handled with the old pointer.
    detachMedia();
    m_media = media;
    m_ownsMedia = owned;
    m_cutStart = media->cutStart();
    m_cutLength = media->cutLength();
    setWindowTitle(media->defaultOutputName());
    if (ASDemuxerSource* file = fileSource(media)) {
        // The window shows the first frame at or after a seek's target, so
        // the pictures before it need not be decoded in full. A conversion
        // never reads the source while the window has it.
        m_sourceSkippedBeforeSeekTarget = file->skipsFramesBeforeSeekTarget();
        file->setSkipFramesBeforeSeekTarget(true);
    }
    m_control->setDataSource(media);
    // The target is set before the seek, so reports arriving before the player reaches the cut
    // start are ignored.
    m_seekTarget = m_cutStart;
    ++m_seekCount;
    m_control->seek(m_cutStart);
    m_control->play();

    // A zero timestamp lets the first report near the target show at once.
    m_lastUpdateMs = 0;
    ui->progressSlider->setRange(0, ConvertTimebaseToProgressTicks(m_cutLength));
    showPosition(m_cutStart);
    show();
    raise();
    activateWindow();
    // The bar is placed once the window is shown and its size is known.
    placeBar();
    updateUISlot();
}

// --- controls ---

void JTPlayer::play()
{
    if (m_media)
        m_control->play();
}

// The argument is ignored.
void JTPlayer::pause(bool)
{
    // The controller's flag means "pause" rather than "wait"; this window
    // only ever pauses through here.
    if (m_media)
        m_control->pause(true);
}

void JTPlayer::stop()
{
    if (m_media)
        m_control->stop();
}

void JTPlayer::on_playButton_clicked()
{
    if (!m_media)
        return;
    if (m_control->status() == WendloStatusPlaying)
        pause();
    else
        play();
}

void JTPlayer::on_stopButton_clicked() { stop(); }

void JTPlayer::sliderReleasedAt(int value)
{
    // The slider's value is milliseconds from the cut start.
    if (m_media)
        seekTo(ConvertProgressTicksToTimebase(value) + m_cutStart);
}

void JTPlayer::seekTo(int64_t target)
{
    // The target is held inside the cut. For example, with a cut from 10 s lasting 60 s, a target
    // of 75 s becomes 70 s.
    target = std::clamp(target, m_cutStart, m_cutStart + m_cutLength);
    // Reports from before the seek must not pull the display back.
    m_seekTarget = target;
    ++m_seekCount;
    m_control->seek(target);
    // Resetting the throttle lets the first report near the new target show without the usual
    // delay.
    m_lastUpdateMs = 0;
    showPosition(target);
}

void JTPlayer::seekBy(int64_t delta)
{
    if (!m_media)
        return;
    // A seek not reached yet is where the picture is going: repeated keys add up.
    const long long pending = m_seekTarget.load();
    // For example, two quick Right presses from 10 s go to 15 s and then 20 s, even though the
    // picture has not reached 15 s yet.
    seekTo((pending >= 0 ? pending : m_control->position()) + delta);
}

void JTPlayer::on_volumeSlider_valueChanged(int value) { m_control->setVolume(float(value) / 100.0f); }

void JTPlayer::on_snapButton_clicked()
{
    if (!m_media)
        return;
    const QString folder = JTUtility::screenshotPath();
    QDir().mkpath(folder);
    const QString stamp = QLocale(QLocale::English).toString(QDateTime::currentDateTime(),
                                                             QStringLiteral("yyyy MMMM dd HH.mm.ss zzz ap"));
    QString path = folder + QLatin1Char('/') + stamp + QStringLiteral(".jpeg");
    // A taken name gets a space and 1, then 2 and so on, before the extension.
    for (int n = 1; QFileInfo::exists(path); ++n)
        path = QStringLiteral("%1/%2 %3.jpeg").arg(folder, stamp).arg(n);
    // The path is passed with native separators in the file-name encoding. A result of 0 counts as
    // written and -1 as no picture yet; anything else is reported as a failure to write to the
    // folder.
    const int result = m_control->snapshotToPath(QFile::encodeName(QDir::toNativeSeparators(path)).constData());
    if (result == 0) {
        m_lastSnapshot = path;
        ui->snapButton->setToolTip(tr("Snapshot (last: %1)").arg(QDir::toNativeSeparators(path)));
        showSnapshotMessage(QDir::toNativeSeparators(path));
    } else {
        QMessageBox::warning(this, tr("Error"),
                             result == -1 ? tr("There is no picture to save yet.")
                                          : tr("The snapshot could not be written to %1.")
                                                .arg(QDir::toNativeSeparators(folder)));
    }
}

void JTPlayer::showSnapshotMessage(const QString& path)
{
    QLabel* label = ui->snapshotLabel;
    const QString text = tr("Snapshot saved to %1").arg(path);
    label->setToolTip(text);
    label->setText(text);
    // A long path loses its middle, never the file's name at its end.
    const int padding = label->sizeHint().width() - label->fontMetrics().horizontalAdvance(text);
    const int room = width() - 2 * kMessageMargin - padding;
    label->setText(label->fontMetrics().elidedText(text, Qt::ElideMiddle, room));
    label->adjustSize();
    label->move(kMessageMargin, kMessageMargin);
    label->show();
    label->raise();
    m_snapshotMessageTimer.start();
}

void JTPlayer::updateUISlot()
{
    const bool hasMedia = m_media != nullptr;
    // Without media the window is drawn as stopped.
    switch (hasMedia ? m_control->status() : WendloStatusStopped) {
    case WendloStatusPlaying:
        ui->playButton->setIcon(QIcon(QStringLiteral(":/assert/player_pause.png")));
        ui->playButton->setToolTip(tr("Pause"));
        ui->playButton->setEnabled(true);
        ui->stopButton->setEnabled(true);
        ui->snapButton->setEnabled(true);
        break;
    // The play button's enabled state is left as it was.
    case WendloStatusPaused:
        ui->playButton->setIcon(QIcon(QStringLiteral(":/assert/player_play.png")));
        ui->playButton->setToolTip(tr("Play"));
        ui->stopButton->setEnabled(true);
        ui->snapButton->setEnabled(true);
        break;
    case WendloStatusStopped:
    default:
        // A stop with media rewinds to the cut start and asks for the next frame, so the still
        // picture is the start. The new seek target makes late reports from before the rewind
        // ignored.
        if (hasMedia) {
            m_seekTarget = m_cutStart;
            ++m_seekCount;
            m_control->seek(m_cutStart);
            m_control->refreshNextFrame();
        }
        ui->playButton->setIcon(QIcon(QStringLiteral(":/assert/player_play.png")));
        ui->playButton->setToolTip(tr("Play"));
        ui->playButton->setEnabled(hasMedia);
        ui->progressSlider->setValue(0);
        ui->timeLabel->setText(clockText(0) + QLatin1Char('/') + clockText(m_cutLength));
        ui->stopButton->setEnabled(false);
        ui->snapButton->setEnabled(false);
        break;
    }
}

void JTPlayer::positionSlot(qint64 ticks, int seek)
{
    // A report is dropped if it belongs to an older seek, arrives while stopped, or comes after
    // the media was let go.
    if (m_media && seek == m_seekCount.load() && m_control->status() != WendloStatusStopped)
        showPosition(ticks);
}

void JTPlayer::showPosition(int64_t ticks)
{
    const int64_t current = ticks - m_cutStart;
    // While the user drags the handle, only the label follows playback.
    if (!ui->progressSlider->isSliderDown())
        ui->progressSlider->setValue(ConvertTimebaseToProgressTicks(current > 0 ? current : 0));
    ui->timeLabel->setText(clockText(current) + QLatin1Char('/') + clockText(m_cutLength));
}

// --- window ---

void JTPlayer::placeBar()
{
    QWidget* bar = ui->playBar;
    // The bar is centred across the window. For example, a window 1000 by 600 with a bar 400 wide
    // puts the bar at (300, 490).
    bar->move((width() - bar->width()) / 2, height() - kBarRise);
}

void JTPlayer::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    placeBar();
    // The bar shows only while the pointer is inside the window.
    ui->playBar->show();
    ui->playBar->raise();
}

void JTPlayer::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    ui->playBar->hide();
}

void JTPlayer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeBar();
}

void JTPlayer::closeEvent(QCloseEvent* event)
{
    stop();
    // A closed window holds nothing: the item may be converted or dropped next.
    detachMedia();
    updateUISlot();
    QWidget::closeEvent(event);
}

// --- player's thread ---

void JTPlayer::playerDidPaused(ASObject*) { emit updateUISignal(); }

void JTPlayer::playerDidStopped(ASObject*) { emit updateUISignal(); }

void JTPlayer::playerDidPlaying(ASObject*) { emit updateUISignal(); }

void JTPlayer::playerProcess(ASObject*, long long ticks)
{
    // While a seek is pending, reports more than half a second (ASTimebase / 2) from the target
    // are ignored. The first report within that range clears the target. For example, with a
    // target of 10 s, a report at 9.4 s is dropped and one at 9.6 s is taken.
    m_position = ticks;
    const long long target = m_seekTarget.load();
    if (target >= 0) {
        if (ticks < target - ASTimebase / 2 || ticks > target + ASTimebase / 2)
            return;
        m_seekTarget = -1;
    }
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // A report within 500 ms of the last one shown is skipped, so the label changes at most about
    // twice a second.
    if (now - m_lastUpdateMs.load() <= kDisplayIntervalMs)
        return;
    m_lastUpdateMs = now;
    // The seek count goes with the position so that positionSlot can drop reports from before a
    // newer seek.
    emit positionSignal(ticks, m_seekCount.load());
}

int JTPlayer::playerWillDisplayVideoFrame(ASObject*, const ASVideoFrame* frame, ASVideoFrame**, int)
{
    // Returns 0 when a frame is given and -1 otherwise, and never fills the output frame.
    return frame ? 0 : -1;
}

int JTPlayer::playerWillPlayAudioFrame(ASObject*, const ASAudioFrame* frame, ASAudioFrame**)
{
    return frame ? 0 : -1;
}
