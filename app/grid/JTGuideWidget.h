#pragma once

#include <QPixmap>
#include <QWidget>

// The picture behind an empty grid: an illustration of the page's job,
// centred, with a one-line hint underneath. Clicking it does what the hint
// asks for (the page decides: the file dialog, say). GUI thread only.
class JTGuideWidget : public QWidget {
    Q_OBJECT
public:
    explicit JTGuideWidget(QWidget* parent = nullptr);
    void setPicture(const QString& path);
    void setHint(const QString& hint);
    QString hint() const { return m_hint; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPixmap m_picture;
    QString m_hint;
};
