#pragma once

#include <QImage>
#include <QWidget>

// Base of the cards the grid shows: an index in the grid (-1 until placed),
// a selected flag and a thumbnail painted at the left. GUI thread only.
class JTGridItem : public QWidget {
    Q_OBJECT
public:
    // Where the thumbnail is drawn inside the card.
    static QRect thumbnailRect() { return QRect(12, 12, 160, 86); }

    explicit JTGridItem(QWidget* parent = nullptr);

    virtual void setSelected(bool selected);
    virtual bool isSelected() const { return m_selected; }
    virtual int index() const { return m_index; }
    void setIndex(int index) { m_index = index; }

    void setThumbnail(const QImage& image);
    const QImage& thumbnail() const { return m_thumbnail; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int m_index = -1;
    bool m_selected = false;
    QImage m_thumbnail;
};
