#pragma once

#include <QObject>
#include <QWidget>

// Thin grips along the edges and corners of a frameless window, so that it
// resizes from its edges as a framed one does: each shows the resize cursor
// and hands a press to the window system. They stay on top of the window's
// content and hide while the window is maximised. GUI thread.
class JTWindowEdges : public QObject {
    Q_OBJECT
public:
    static constexpr int kThickness = 5;

    // Adds the grips to `window` (which owns them).
    explicit JTWindowEdges(QWidget* window);

    // The grip for `edges` (Qt::LeftEdge, Qt::TopEdge | Qt::LeftEdge, ...),
    // or null. Borrowed.
    QWidget* grip(Qt::Edges edges) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    QWidget* m_window;
    QList<QWidget*> m_grips;
};
