#pragma once

#include <QWidget>

// The scroll area's contents: the parent of every grid item.
class JTGridContentWidget : public QWidget {
    Q_OBJECT
public:
    explicit JTGridContentWidget(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
