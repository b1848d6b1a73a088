/*
 * Makes a press move the slider straight to the pointer, then posts a custom event to the parent
 * and emits the chosen value.
 */
#include "JTSlider.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>

JTSlider::JTSlider(QWidget* parent)
    : QSlider(parent)
{
}

JTSlider::JTSlider(Qt::Orientation orientation, QWidget* parent)
    : QSlider(orientation, parent)
{
}

void JTSlider::mousePressEvent(QMouseEvent* event)
{
    QSlider::mousePressEvent(event);
    if (width() <= 0)
        return;
    const double x = event->position().x();
    // Maps x linearly over the full width: with width 200 and range 0..1000, x 50 gives 250.
    const double raw = minimum() + double(maximum() - minimum()) * x / width();
    const int value = std::clamp(static_cast<int>(std::lround(raw)), minimum(), maximum());
    setValue(value);
    if (parentWidget())
        QCoreApplication::postEvent(parentWidget(), new QEvent(static_cast<QEvent::Type>(kJumpEventType)));
    emit sliderReleasedAt(value);
}
