/*
 * Keeps the grid's cards in a list whose order matches their indexes and places them with
 * JTGridLayout inside the scroll area's contents widget. While the list is empty, the guide
 * picture shows instead of the scroll area. Every add, removal or resize ends by sizing the
 * contents to the viewport and the rows, then setting each card's geometry to itemRect of its
 * index. That is why indexes must stay 0..count-1 in list order. Selection is held by the cards
 * themselves. m_anchor is the item a plain click last chose, and Shift-click ranges from it.
 */
#include "JTGridWidget.h"

#include "ui_JTGridWidget.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>

#include "JTGridContentWidget.h"
#include "JTGridItem.h"
#include "JTGuideWidget.h"

JTGridWidget::JTGridWidget(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::JTGridWidgetUI)
{
    ui->setupUi(this);
    // Transparent by fill flags, not style sheets: a sheet on an ancestor
    // restyles every card added below it.
    ui->scrollArea->setAutoFillBackground(false);
    ui->scrollArea->viewport()->setAutoFillBackground(false);
    content()->setAutoFillBackground(false);
    // A viewport resize, such as a scroll bar appearing, changes the room without resizing this
    // widget, so the filter re-places the cards on it.
    ui->scrollArea->viewport()->installEventFilter(this);
    setFocusPolicy(Qt::ClickFocus);
    // The list starts empty, so the guide shows first.
    showBackground(true);
    connect(ui->guideWidget, &JTGuideWidget::clicked, this, &JTGridWidget::hintClicked);
}

JTGridWidget::~JTGridWidget() { delete ui; }

JTGridContentWidget* JTGridWidget::content() const
{
    // The form's scroll area widget is cast without a check, so the form must give it a
    // JTGridContentWidget.
    return static_cast<JTGridContentWidget*>(ui->scrollArea->widget());
}

QWidget* JTGridWidget::itemParent() const { return content(); }

int JTGridWidget::layoutWidth() const { return content()->width(); }

// Either condition holds after showBackground(true), so the answer does not depend on whether this
// widget itself is visible yet.
bool JTGridWidget::isShowingBackground() const { return ui->guideWidget->isVisible() || ui->scrollArea->isHidden(); }

void JTGridWidget::setBackground(const QString& picturePath) { ui->guideWidget->setPicture(picturePath); }

void JTGridWidget::setHint(const QString& hint) { ui->guideWidget->setHint(hint); }

void JTGridWidget::showBackground(bool show)
{
    ui->guideWidget->setVisible(show);
    ui->scrollArea->setVisible(!show);
}

void JTGridWidget::addItem(JTGridItem* item)
{
    // The first item swaps the guide for the scroll area before sizing, so resizeContent measures
    // the viewport rather than the hidden scroll area.
    if (m_items.isEmpty())
        showBackground(false);
    // The new index is the list position the item is about to take.
    item->setIndex(m_items.size());
    if (item->parentWidget() != content())
        item->setParent(content());
    m_items.append(item);
    // Earlier items keep their places: only the new one and the height change.
    resizeContent();
    // The contents were just resized, so the card is placed in their new width. The cards already
    // placed keep their rectangles.
    item->setGeometry(m_layout.itemRect(item->index(), content()->width()));
    item->show();
}

void JTGridWidget::removeItems(QList<int> indexes)
{
    // The indexes are sorted highest first and duplicates are dropped, so each takeAt leaves the
    // lower indexes still naming the same items. For example, {1, 3, 1} becomes {3, 1}, and taking
    // those from five items leaves the old 0, 2 and 4.
    std::sort(indexes.begin(), indexes.end(), std::greater<int>());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    for (int index : indexes) {
        // Indexes off the list are skipped rather than failing.
        if (index < 0 || index >= m_items.size())
            continue;
        JTGridItem* gone = m_items.takeAt(index);
        gone->hide();
        // The card disappears at once. It is deleted only when control returns to the event loop,
        // so callers still on its stack are not left with a dangling pointer.
        gone->deleteLater();
    }
    // The survivors are renumbered 0..count-1, which itemRect and clickItem rely on.
    for (int i = 0; i < m_items.size(); ++i)
        m_items[i]->setIndex(i);
    // The anchor is kept on a valid index, or 0 when the list is empty. For example, an anchor of
    // 4 with three items left becomes 2.
    m_anchor = std::clamp(m_anchor, 0, std::max<int>(0, m_items.size() - 1));
    relayout();
    if (m_items.isEmpty())
        showBackground(true);
    // This signal is emitted even when no index was valid.
    emit selectionChanged();
}

void JTGridWidget::removeLast()
{
    if (!m_items.isEmpty())
        removeItems({int(m_items.size()) - 1});
}

QList<int> JTGridWidget::selectedIndexes() const
{
    QList<int> selected;
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items[i]->isSelected())
            selected << i;
    }
    return selected;
}

void JTGridWidget::removeSelected() { removeItems(selectedIndexes()); }

// Emits nothing; clickItem emits once its whole change is made.
void JTGridWidget::clearSelection()
{
    for (JTGridItem* item : m_items) {
        if (item->isSelected())
            item->setSelected(false);
    }
}

void JTGridWidget::selectAll()
{
    for (JTGridItem* item : m_items)
        item->setSelected(true);
    emit selectionChanged();
}

// Shift is tested before Control, so Shift+Ctrl behaves as Shift. Shift selects exactly the range
// between the anchor and index and clears the rest, without moving the anchor. For example, with
// anchor 2, a Shift-click on 5 selects 2..5. Ctrl toggles one item and also keeps the anchor.
void JTGridWidget::clickItem(int index, Qt::KeyboardModifiers modifiers)
{
    if (index < 0 || index >= m_items.size())
        return;
    if (modifiers & Qt::ShiftModifier) {
        const int from = std::min(m_anchor, index);
        const int to = std::max(m_anchor, index);
        for (int i = 0; i < m_items.size(); ++i)
            m_items[i]->setSelected(i >= from && i <= to);
    } else if (modifiers & Qt::ControlModifier) {
        m_items[index]->setSelected(!m_items[index]->isSelected());
    } else {
        clearSelection();
        m_anchor = index;
        m_items[index]->setSelected(true);
    }
    emit selectionChanged();
}

void JTGridWidget::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        // Accepted, so the key does not travel on to the parent.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void JTGridWidget::mousePressEvent(QMouseEvent* event)
{
    // Focus policy is ClickFocus, but the press is taken here, so focus is set by hand so that
    // Ctrl+A reaches keyPressEvent.
    setFocus(Qt::MouseFocusReason);
    // The global point is mapped into the contents widget, in whose coordinates the card
    // geometries lie, so the scroll offset is taken into account.
    const QPoint at = content()->mapFromGlobal(event->globalPosition().toPoint());
    for (JTGridItem* item : m_items) {
        if (item->geometry().contains(at)) {
            clickItem(item->index(), event->modifiers());
            return;
        }
    }
    // A press off every card goes to the base class and changes no selection.
    QWidget::mousePressEvent(event);
}

bool JTGridWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->scrollArea->viewport() && event->type() == QEvent::Resize)
        relayout();
    // The event is never consumed, so the viewport still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

void JTGridWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void JTGridWidget::resizeContent()
{
    // While the guide shows, the hidden scroll area's own size is used in place of its viewport's.
    const QSize viewport = ui->scrollArea->isVisible() ? ui->scrollArea->viewport()->size()
                                                       : ui->scrollArea->size();
    // This leaves 8 pixels of room and never goes below one card, so columns() gets at least one
    // and the centring offset is never negative. For example, a viewport 1208 wide gives 1200 and
    // two columns.
    const int width = std::max(viewport.width() - 8, m_layout.itemWidth);
    // The contents fill the viewport less 20, or grow to the rows' bottom so the area scrolls. For
    // example, three cards at width 1200 end at 140 + 110 = 250.
    const int height = std::max(viewport.height() - 20, m_layout.contentBottom(m_items.size(), width));
    content()->resize(width, height);
}

void JTGridWidget::relayout()
{
    // The width is fixed first because the columns, and so every rectangle, depend on it.
    resizeContent();
    const int width = content()->width();
    for (JTGridItem* item : m_items)
        item->setGeometry(m_layout.itemRect(item->index(), width));
}
