#pragma once

#include <QSlider>

// A slider that jumps to the clicked position at once and reports it, so a
// click seeks without dragging. GUI thread only.
class JTSlider : public QSlider {
    Q_OBJECT
public:
    static constexpr int kJumpEventType = 1001;
    explicit JTSlider(QWidget* parent = nullptr);
    explicit JTSlider(Qt::Orientation orientation, QWidget* parent = nullptr);

signals:
    void sliderReleasedAt(int value);

protected:
    void mousePressEvent(QMouseEvent* event) override;
};
