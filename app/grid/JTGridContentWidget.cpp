#include "JTGridContentWidget.h"

#include <QPainter>
#include <QStyleOption>

JTGridContentWidget::JTGridContentWidget(QWidget* parent)
    : QWidget(parent)
{
}

void JTGridContentWidget::paintEvent(QPaintEvent*)
{
    // Lets the style sheet's background apply to this custom class.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
