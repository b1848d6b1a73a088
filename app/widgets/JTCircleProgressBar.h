#pragma once

#include <QColor>
#include <QWidget>

class QPropertyAnimation;

// The progress ring of a conversion or download: an outline, a gradient arc
// for the value and a picture in the middle for the state. While waiting it
// spins a pie until a value above 0 arrives. GUI thread only.
class JTCircleProgressBar : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double _value READ shownValue WRITE setShownValue)
    Q_PROPERTY(double infiniteAnimationValue READ infiniteAnimationValue WRITE setInfiniteAnimationValue)

public:
    enum State { Running = 0, Paused = 1, Succeeded = 2, Failed = 3 };

    explicit JTCircleProgressBar(QWidget* parent = nullptr);

    void setRange(double minimum, double maximum);
    double minimum() const { return m_min; }
    double maximum() const { return m_max; }
    // A value above 0 ends the waiting animation. A small step (up to 2 % of
    // the range) is shown at once; a larger move animates over 500 ms. The
    // ring repaints only when the arc it shows changes by a whole degree.
    void setValue(double value);
    double value() const { return m_value; }
    void setState(int state);
    int state() const { return m_state; }
    void setPausedImage(const QString& path);
    void startWaiting();
    void stopWaiting();
    bool isWaiting() const { return m_waiting; }
    // Whether an animation (a move or the waiting spin) is running.
    bool isAnimating() const;

    double shownValue() const { return m_shownValue; }
    void setShownValue(double value);
    double infiniteAnimationValue() const { return m_infiniteValue; }

signals:
    void clicked();

public slots:
    void setInfiniteAnimationValue(double value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void paintWaiting(QPainter& painter);
    void paintRing(QPainter& painter);
    QString centrePicture() const;
    // The arc `value` covers, in sixteenths of a degree (QPainter's unit).
    int arcSixteenths(double value) const;

    double m_min = 0;
    double m_max = 100;
    double m_value = 0;
    double m_shownValue = 0;
    double m_infiniteValue = 0;
    int m_startAngle = 90;
    int m_outlineWidth = 4;
    int m_arcWidth = 4;
    QColor m_outlineColor{200, 200, 200};
    QColor m_arcStart{16, 106, 180};
    QColor m_arcEnd{49, 177, 190};
    int m_state = Running;
    QString m_pausedImage;
    bool m_waiting = false;
    QRectF m_circle;
    QPropertyAnimation* m_valueAnimation;
    QPropertyAnimation* m_waitAnimation;
};
