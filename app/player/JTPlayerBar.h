#pragma once

#include <QWidget>

// The player's overlay bar: a dark, translucent rounded panel that floats
// over the picture. GUI thread only.
class JTPlayerBar : public QWidget {
    Q_OBJECT
public:
    explicit JTPlayerBar(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};
