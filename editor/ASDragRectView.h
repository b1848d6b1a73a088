#pragma once

#include <QRect>
#include <QWidget>

// A transparent overlay over a picture showing one rectangle that the user
// moves and resizes: a press on the 10-pixel grip at the middle of an edge
// drags that edge, a press elsewhere moves the whole rectangle. Edges stay
// at least kMinimumGap pixels apart and inside the overlay; with a fixed
// ratio (width / height > 0) the other dimension follows the dragged one.
// The overlay covers the picture; scale() is overlay pixels per picture
// pixel. GUI thread.
class ASDragRectView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kGrip = 10;
    static constexpr int kMinimumGap = 10;

    enum Grip { GripNone, GripLeft, GripRight, GripTop, GripBottom, GripMove };

    explicit ASDragRectView(QWidget* parent = nullptr);

    // Places the overlay over the picture (widget coordinates of the parent)
    // with its display scale.
    void placeOver(const QRect& picture, double scale);
    double scale() const { return m_scale; }

    QRect rect() const { return m_rect; }
    // Clamped into the overlay.
    void setRect(const QRect& rect);
    // 0 or less: free.
    void setRatio(double widthOverHeight);
    double ratio() const { return m_ratio; }

    // Which grip a point hits.
    Grip gripAt(const QPoint& point) const;

signals:
    // The user moved or resized the rectangle.
    void rectChanged(const QRect& rect);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

    // Hands the rectangle to the model; called after each user move.
    virtual void rectDidChange() {}
    virtual QColor frameColor() const;

private:
    QRect dragged(const QPoint& delta) const;
    QRect followRatio(QRect rect, Grip grip) const;
    QRect clampInside(QRect rect) const;
    QRect gripRect(Grip grip) const;

    QRect m_rect;
    double m_ratio = 0;
    double m_scale = 1;
    Grip m_grip = GripNone;
    QPoint m_pressPoint;
    QRect m_pressRect;
};
