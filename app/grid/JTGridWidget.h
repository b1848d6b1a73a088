#pragma once

#include <QList>
#include <QWidget>

#include "JTGridLayout.h"

class JTGridItem;
class JTGridContentWidget;
class JTGuideWidget;

namespace Ui {
class JTGridWidgetUI;
}

// A scrolling grid of cards (conversion items, downloads) in centred rows,
// with click, Shift-click, Ctrl-click and Ctrl+A selection, and a guide
// picture while it is empty. Owns its items. GUI thread only.
class JTGridWidget : public QWidget {
    Q_OBJECT
public:
    explicit JTGridWidget(QWidget* parent = nullptr);
    ~JTGridWidget() override;

    // Takes ownership; the item goes to the end. Creating items with
    // itemParent() as parent saves restyling them when they are added.
    void addItem(JTGridItem* item);
    QWidget* itemParent() const;
    // Deletes the items at `indexes` (any order) and re-places the rest.
    void removeItems(QList<int> indexes);
    void removeLast();
    QList<int> selectedIndexes() const;
    void removeSelected();
    void clearSelection();
    void selectAll();
    // Selects as a click with these modifiers on item `index` would.
    void clickItem(int index, Qt::KeyboardModifiers modifiers);

    void setBackground(const QString& picturePath);
    void setHint(const QString& hint);

    int count() const { return m_items.size(); }
    // Borrowed; null off the list.
    JTGridItem* item(int index) const { return m_items.value(index); }
    const QList<JTGridItem*>& items() const { return m_items; }
    const JTGridLayout& layoutRule() const { return m_layout; }
    // The width the rows are laid out in (the contents widget's).
    int layoutWidth() const;
    bool isShowingBackground() const;

signals:
    void selectionChanged();
    // The hint behind the empty grid was clicked.
    void hintClicked();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void relayout();
    void resizeContent();
    void showBackground(bool show);
    JTGridContentWidget* content() const;

    Ui::JTGridWidgetUI* ui;
    QList<JTGridItem*> m_items;
    JTGridLayout m_layout;
    int m_anchor = 0;
};
