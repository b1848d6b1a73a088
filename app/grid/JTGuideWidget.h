#pragma once

#include <QPixmap>
#include <QWidget>

// The picture behind an empty grid: an illustration of the page's job,
// centred, with a one-line hint underneath. GUI thread only.
class JTGuideWidget : public QWidget {
    Q_OBJECT
public:
    explicit JTGuideWidget(QWidget* parent = nullptr);
    void setPicture(const QString& path);
    void setHint(const QString& hint);
    QString hint() const { return m_hint; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_picture;
    QString m_hint;
};
