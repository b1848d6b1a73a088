#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>


// The dark title bar of the main window; draws the highlight under the tab
// of the page shown. GUI thread only.
class JTMainWindowTitleWidget : public QWidget {
    Q_OBJECT
public:
    explicit JTMainWindowTitleWidget(QWidget* parent = nullptr);
    void setHighlighted(QAbstractButton* tab);
    QAbstractButton* highlighted() const { return m_highlighted; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<QAbstractButton> m_highlighted;
};
