#include "ASVideoWidget.h"

#include <QPainter>
#include <QPointer>
#include <QPaintEvent>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>

#include "ASFrameScaler.h"
#include "ASPictureGeometry.h"
#include "ASPlayerClock.h"
#include "ASVideoFrame.h"
#include "ASVideoGLSurface.h"
#include "ASVideoPlayerControl.h"

extern "C" {
#include <libavutil/frame.h>
}

namespace {

using Clock = std::chrono::steady_clock;

// A frame as the raster path draws it.
struct Picture {
    QImage image;        // at the letterboxed size it was made for
    QSize displaySize;   // of the frame, for the letterbox of a later size
    Clock::time_point handedOver;  // when the frame arrived, before converting
};

// The running average of the lead follows this share of each new sample,
// and never exceeds the bound (the lead is a correction, not a queue).
constexpr long long kLeadSampleShare = 8;
constexpr long long kMaxLeadTicks = 20000;

QSize deviceSize(const QWidget* widget)
{
    const qreal ratio = widget->devicePixelRatioF();
    return QSize(qRound(widget->width() * ratio), qRound(widget->height() * ratio));
}

}  // namespace

struct ASVideoWidget::Private {
    ASVideoSurfaceChoice::Kind kind = ASVideoSurfaceChoice::Raster;
    QPointer<ASVideoPlayerControl> control;
    ASVideoGLSurface* gl = nullptr;

    // Handed over by the player's thread, drawn on the GUI thread.
    mutable std::mutex frameMutex;
    const ASVideoFrame* pending = nullptr;
    Picture pendingPicture;
    bool hasPending = false;
    const ASVideoFrame* current = nullptr;
    Picture currentPicture;
    // The surface in device pixels, set on the GUI thread.
    QSize area;
    std::atomic<bool> updateQueued{false};
    std::atomic<bool> onScreen{false};

    // Raster path: whoever hands over frames converts them.
    mutable std::mutex scalerMutex;
    ASFrameScaler scaler;

    // GUI thread: the last frame reported as painted (compared, never used).
    const ASVideoFrame* painted = nullptr;
    // Raster path: how long frames take from arriving to being painted, in
    // ticks, a running average.
    std::atomic<long long> lead{0};

    Picture convert(const ASVideoFrame* frame);
};

ASVideoWidget::ASVideoWidget(QWidget* parent) : ASVideoWidget(ASVideoSurfaceChoice::current(), parent) {}

ASVideoWidget::ASVideoWidget(ASVideoSurfaceChoice::Kind kind, QWidget* parent) : QWidget(parent), d(new Private)
{
    d->kind = kind;
    if (kind == ASVideoSurfaceChoice::OpenGL) {
        ASVideoGLSurface::Feed feed;
        feed.frame = [this] {
            takePending();
            return d->current;
        };
        feed.drawn = [this](const ASVideoFrame* frame) { reportPainted(frame); };
        d->gl = new ASVideoGLSurface(std::move(feed), this);
    } else {
        // Every paint covers the whole surface, bars included.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
    }
}

ASVideoWidget::~ASVideoWidget()
{
    // Waits until the player's thread no longer hands this surface a frame.
    if (d->control)
        d->control->detachView(this);
    // Its feed reads this object's state: it goes first.
    delete d->gl;
    d->gl = nullptr;
    std::lock_guard<std::mutex> lock(d->frameMutex);
    if (d->pending)
        d->pending->release();
    if (d->current)
        d->current->release();
}

void ASVideoWidget::setPlayerControl(ASVideoPlayerControl* control)
{
    // Re-attaching to the same controller is allowed: callers detach views
    // by index (removePlayerViewAtIndex) without telling the widget.
    if (d->control && d->control != control)
        d->control->detachView(this);
    d->control = control;
    if (control)
        control->attachView(this);
}

ASVideoPlayerControl* ASVideoWidget::playerControl() const
{
    return d->control;
}

ASVideoSurfaceChoice::Kind ASVideoWidget::surfaceKind() const
{
    return d->kind;
}

int ASVideoWidget::scalerBuilds() const
{
    std::lock_guard<std::mutex> lock(d->scalerMutex);
    return d->scaler.scalerBuilds();
}

Picture ASVideoWidget::Private::convert(const ASVideoFrame* frame)
{
    Picture picture;
    picture.handedOver = Clock::now();
    const AVFrame* av = frame ? frame->frame() : nullptr;
    if (!av || !onScreen)
        return picture;
    QSize size;
    {
        std::lock_guard<std::mutex> lock(frameMutex);
        size = area;
    }
    picture.displaySize = ASPictureGeometry::displaySize(av);
    const QRect target = ASPictureGeometry::letterbox(picture.displaySize, size);
    std::lock_guard<std::mutex> lock(scalerMutex);
    picture.image = scaler.scale(av, target.size());
    return picture;
}

void ASVideoWidget::showFrame(const ASVideoFrame* frame)
{
    if (frame)
        frame->retain();
    Picture picture;
    if (d->kind == ASVideoSurfaceChoice::Raster)
        picture = d->convert(frame);
    {
        std::lock_guard<std::mutex> lock(d->frameMutex);
        if (d->pending)
            d->pending->release();
        d->pending = frame;
        d->pendingPicture = std::move(picture);
        d->hasPending = true;
    }
    // One queued repaint at a time; a newer frame simply replaces the pending one.
    if (!d->updateQueued.exchange(true))
        QMetaObject::invokeMethod(this, [this] {
            d->updateQueued = false;
            if (d->gl)
                d->gl->update();
            else
                update();
        }, Qt::QueuedConnection);
}

const ASVideoFrame* ASVideoWidget::currentFrame() const
{
    std::lock_guard<std::mutex> lock(d->frameMutex);
    const ASVideoFrame* frame = d->hasPending ? d->pending : d->current;
    if (frame)
        frame->retain();
    return frame;
}

bool ASVideoWidget::isOnScreen() const
{
    return d->onScreen;
}

void ASVideoWidget::takePending()
{
    const ASVideoFrame* release = nullptr;
    {
        std::lock_guard<std::mutex> lock(d->frameMutex);
        if (!d->hasPending)
            return;
        release = d->current;
        d->current = d->pending;
        d->currentPicture = std::move(d->pendingPicture);
        d->pending = nullptr;
        d->pendingPicture = Picture();
        d->hasPending = false;
    }
    if (release)
        release->release();
}

void ASVideoWidget::reportPainted(const ASVideoFrame* frame)
{
    d->painted = frame;
    if (d->control)
        d->control->viewDidPaintFrame(this, ASPlayerClock::ticksOf(frame));
}

void ASVideoWidget::requestPicture()
{
    if (d->kind != ASVideoSurfaceChoice::Raster || !d->onScreen)
        return;
    if (d->control) {
        d->control->viewNeedsFrame(this);
        return;
    }
    // Without a player there is no other thread to do it.
    const ASVideoFrame* frame = currentFrame();
    if (!frame)
        return;
    showFrame(frame);
    frame->release();
}

void ASVideoWidget::paintEvent(QPaintEvent*)
{
    if (d->gl)
        return;
    takePending();
    // `current` changes only on this thread, so it stays valid while drawing.
    const ASVideoFrame* frame = d->current;
    const QImage& image = d->currentPicture.image;
    const qreal ratio = devicePixelRatioF();
    const QRect device = image.isNull() ? QRect()
                                        : ASPictureGeometry::letterbox(d->currentPicture.displaySize, deviceSize(this));
    const QRectF target(device.x() / ratio, device.y() / ratio, device.width() / ratio, device.height() / ratio);
    QPainter painter(this);
    // Only the bars beside the picture are filled; the picture covers the rest.
    const QRegion bars = QRegion(rect()) - QRegion(target.toAlignedRect());
    for (const QRect& bar : bars)
        painter.fillRect(bar, Qt::black);
    if (image.isNull())
        return;
    // Made at this size, it is copied as it is; after a resize it is stretched
    // until the converted picture of the new size arrives.
    painter.drawImage(target, image);
    if (frame == d->painted)
        return;
    const long long sample =
        std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - d->currentPicture.handedOver).count();
    const long long lead = d->lead;
    d->lead = std::clamp(lead + (sample - lead) / kLeadSampleShare, 0LL, kMaxLeadTicks);
    reportPainted(frame);
}

long long ASVideoWidget::presentationLead() const
{
    return d->lead;
}

void ASVideoWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const QSize size = deviceSize(this);
    bool changed = false;
    {
        std::lock_guard<std::mutex> lock(d->frameMutex);
        changed = d->area != size;
        d->area = size;
    }
    if (d->gl)
        d->gl->setGeometry(rect());
    if (changed)
        requestPicture();
}

void ASVideoWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    {
        std::lock_guard<std::mutex> lock(d->frameMutex);
        d->area = deviceSize(this);
    }
    d->onScreen = true;
    requestPicture();
}

void ASVideoWidget::hideEvent(QHideEvent* event)
{
    d->onScreen = false;
    QWidget::hideEvent(event);
}

QImage ASVideoWidget::grabPicture()
{
    if (d->gl)
        return d->gl->grabFramebuffer();
    const qreal ratio = devicePixelRatioF();
    QImage image(deviceSize(this), QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    return image;
}
