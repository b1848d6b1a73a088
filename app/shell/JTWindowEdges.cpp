/*
 * Puts eight child grips, four edges and four corners, on a frameless window and keeps them over
 * its border. Each grip stores its edge set as a dynamic property, which both grip() and place()
 * read back. An event filter on the window reruns place() on resize, state change, show and child
 * addition, so the grips follow the size, hide when maximised or full screen, and stay raised
 * above children added later.
 */
#include "JTWindowEdges.h"

#include <QEvent>
#include <QMouseEvent>
#include <QWindow>

namespace {

// Each grip keeps its Qt::Edges here as an int; grip() matches with ==, so a lookup must give the
// exact combination.
constexpr const char* kEdgesProperty = "quenraEdges";

// One grip: the cursor for its edges, and a press starts the window
// system's resize.
class Grip : public QWidget {
public:
    Grip(Qt::Edges edges, QWidget* window) : QWidget(window), m_edges(edges)
    {
        setProperty(kEdgesProperty, int(edges));
        setCursor(cursorFor(edges));
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        // Without a native window handle there is nothing to resize, so the press falls through to
        // the base class.
        if (event->button() == Qt::LeftButton && window()->windowHandle()) {
            window()->windowHandle()->startSystemResize(m_edges);
            event->accept();
            return;
        }
        QWidget::mousePressEvent(event);
    }

private:
    static Qt::CursorShape cursorFor(Qt::Edges edges)
    {
        const bool horizontal = edges & (Qt::LeftEdge | Qt::RightEdge);
        const bool vertical = edges & (Qt::TopEdge | Qt::BottomEdge);
        if (horizontal && vertical) {
            // Top-left and bottom-right take the falling diagonal cursor; the other two corners
            // take the rising one.
            const bool falling = edges == (Qt::TopEdge | Qt::LeftEdge) || edges == (Qt::BottomEdge | Qt::RightEdge);
            return falling ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
        }
        return horizontal ? Qt::SizeHorCursor : Qt::SizeVerCursor;
    }

    Qt::Edges m_edges;
};

} // namespace

JTWindowEdges::JTWindowEdges(QWidget* window) : QObject(window), m_window(window)
{
    const Qt::Edges all[] = {Qt::LeftEdge,
                             Qt::RightEdge,
                             Qt::TopEdge,
                             Qt::BottomEdge,
                             Qt::TopEdge | Qt::LeftEdge,
                             Qt::TopEdge | Qt::RightEdge,
                             Qt::BottomEdge | Qt::LeftEdge,
                             Qt::BottomEdge | Qt::RightEdge};
    for (Qt::Edges edges : all)
        m_grips << new Grip(edges, window);
    window->installEventFilter(this);
    place();
}

QWidget* JTWindowEdges::grip(Qt::Edges edges) const
{
    for (QWidget* g : m_grips) {
        if (g->property(kEdgesProperty).toInt() == int(edges))
            return g;
    }
    return nullptr;
}

bool JTWindowEdges::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::WindowStateChange:
        case QEvent::Show:
        case QEvent::ChildAdded:
            place();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void JTWindowEdges::place()
{
    const int t = kThickness;
    const int w = m_window->width();
    const int h = m_window->height();
    const bool resizable = !(m_window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen));
    for (QWidget* g : m_grips) {
        const auto edges = Qt::Edges(g->property(kEdgesProperty).toInt());
        const bool left = edges & Qt::LeftEdge;
        const bool right = edges & Qt::RightEdge;
        const bool top = edges & Qt::TopEdge;
        const bool bottom = edges & Qt::BottomEdge;
        // Corners sit at 0 or w - t; a plain top or bottom grip starts at t, leaving the corner
        // squares to the corner grips. With w = 800 and t = 5, the top grip spans x 5 to 794,
        // width 790.
        const int x = left ? 0 : right ? w - t : t;
        const int y = top ? 0 : bottom ? h - t : t;
        const int gw = (left || right) ? t : w - 2 * t;
        const int gh = (top || bottom) ? t : h - 2 * t;
        g->setGeometry(x, y, gw, gh);
        g->setVisible(resizable);
        g->raise();
    }
}
