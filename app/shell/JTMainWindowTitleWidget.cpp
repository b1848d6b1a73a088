/*
 * Paints the main window's title bar in dark grey and draws a highlight picture behind the tab
 * button given to setHighlighted.
 */
#include "JTMainWindowTitleWidget.h"

#include <QAbstractButton>
#include <QPainter>
#include <QStyleOption>

#include <algorithm>

JTMainWindowTitleWidget::JTMainWindowTitleWidget(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QPushButton, QToolButton{border:0px;} "
                                 "QPushButton:hover, QToolButton:hover{background-color:#3a86e9;}"));
}

void JTMainWindowTitleWidget::setHighlighted(QAbstractButton* tab)
{
    m_highlighted = tab;
    update();
}

void JTMainWindowTitleWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    painter.fillRect(rect(), QColor(49, 49, 49));
    if (m_highlighted && m_highlighted->isVisible()) {
        const QRect tab(m_highlighted->mapTo(this, QPoint(0, 0)), m_highlighted->size());
        const QPixmap highlight(QStringLiteral(":/assert/tabHighlight.png"));
        const int side = std::min(tab.height() + 12, height());
        // The square is the tab height plus 12, capped at the bar height, centred on the tab
        // horizontally and on the bar vertically: a 30-high tab at centre x 100 in a 40-high bar
        // gives (80, 0, 40, 40).
        const QRect target(tab.center().x() - side / 2, (height() - side) / 2, side, side);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(target, highlight);
    }
}
