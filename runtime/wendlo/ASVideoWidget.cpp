/*
 * An OpenGL widget that only remembers which player control it was given; frames passed to
 * showFrame are dropped, currentFrame() is always null, and the GL hooks draw nothing.
 */
#include "ASVideoWidget.h"

#include "ASVideoPlayerControl.h"

struct ASVideoWidget::Private {
    // QPointer reads null once the control is destroyed.
    QPointer<ASVideoPlayerControl> control;
};

ASVideoWidget::ASVideoWidget(QWidget* parent) : QOpenGLWidget(parent), d(new Private) {}

ASVideoWidget::~ASVideoWidget() = default;

void ASVideoWidget::setPlayerContol(ASVideoPlayerControl* control)
{
    d->control = control;
}

ASVideoPlayerControl* ASVideoWidget::playerControl() const
{
    return d->control;
}

void ASVideoWidget::showFrame(const ASVideoFrame*) {}

const ASVideoFrame* ASVideoWidget::currentFrame() const
{
    return nullptr;
}

void ASVideoWidget::initializeGL() {}

void ASVideoWidget::resizeGL(int, int) {}

void ASVideoWidget::paintGL() {}
