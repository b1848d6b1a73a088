// The item grid (geometry and selection) and the progress ring.
#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include "JTCircleProgressBar.h"
#include "JTGridItem.h"
#include "JTGridLayout.h"
#include "JTGridWidget.h"
#include "JTSlider.h"
#include "JTTestSupport.h"
#include "QuenraTestClick.h"

class JTGridTest : public QObject {
    Q_OBJECT
private slots:
    void columnsFollowTheWidth_data();
    void columnsFollowTheWidth();
    void rowsAreCentred();
    void gridPlacesItemsInTwoColumnsAt1200();
    void clickShiftAndCtrlSelect();
    void ctrlASelectsEverything();
    void removingReindexesAndShowsTheBackgroundWhenEmpty();
    void ringWaitsUntilAValueAboveZero();
    void ringReportsClicks();
    void sliderJumpsToTheClick();
};

// Each row pairs a width with the column count the layout must give: items are 538 wide with 20
// between them, and a column is added only when the width is strictly greater than what it needs,
// so 1096 (2×538+20) still gives one column and 1097 gives two.
void JTGridTest::columnsFollowTheWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("columns");
    QTest::newRow("narrower than one item") << 400 << 1;
    QTest::newRow("one item exactly") << 538 << 1;
    QTest::newRow("two need 1096") << 1096 << 1;
    QTest::newRow("just over two") << 1097 << 2;
    QTest::newRow("1200") << 1200 << 2;
    QTest::newRow("three need 1654") << 1654 << 2;
    QTest::newRow("wide") << 1700 << 3;
}

void JTGridTest::columnsFollowTheWidth()
{
    QFETCH(int, width);
    QFETCH(int, columns);
    QCOMPARE(JTGridLayout().columns(width), columns);
}

void JTGridTest::rowsAreCentred()
{
    // At 1200 two columns fill 1096, leaving 104, so rows start at 52. The second column is one
    // item plus gap further (52+558), the second row is at 10+110+20=140, and three items end at
    // 140+110=250.
    const JTGridLayout layout;
    QCOMPARE(layout.itemRect(0, 1200), QRect(52, 10, 538, 110));
    QCOMPARE(layout.itemRect(1, 1200), QRect(52 + 558, 10, 538, 110));
    QCOMPARE(layout.itemRect(2, 1200), QRect(52, 140, 538, 110));
    QCOMPARE(layout.contentBottom(3, 1200), 250);
}

void JTGridTest::gridPlacesItemsInTwoColumnsAt1200()
{
    JTGridWidget grid;
    grid.resize(1200, 600);
    grid.show();
    for (int i = 0; i < 3; ++i)
        grid.addItem(new JTGridItem());
    QVERIFY(!grid.isShowingBackground());
    // Columns come from the width the grid actually lays out in, read back rather than assumed to
    // be 1200. Item 1 must share item 0's row, and item 2 must wrap to the start of the second
    // row.
    const int width = grid.layoutWidth();
    QCOMPARE(JTGridLayout().columns(width), 2);
    QCOMPARE(grid.item(1)->geometry().y(), grid.item(0)->geometry().y());
    QCOMPARE(grid.item(2)->geometry().x(), grid.item(0)->geometry().x());
    QCOMPARE(grid.item(2)->geometry().y(), 140);
    QCOMPARE(grid.item(0)->size(), QSize(538, 110));
}

void JTGridTest::clickShiftAndCtrlSelect()
{
    JTGridWidget grid;
    grid.resize(1200, 800);
    grid.show();
    for (int i = 0; i < 6; ++i)
        grid.addItem(new JTGridItem());
    // A plain click selects only that item and sets the anchor. Shift+click selects the inclusive
    // range from the anchor (4 back to 1 gives 1 to 4). Ctrl+click toggles one item and leaves the
    // rest. A later plain click replaces everything. Indexes come back in ascending order.
    grid.clickItem(4, Qt::NoModifier);
    QCOMPARE(grid.selectedIndexes(), QList<int>{4});
    grid.clickItem(1, Qt::ShiftModifier);
    QCOMPARE(grid.selectedIndexes(), (QList<int>{1, 2, 3, 4}));
    grid.clickItem(2, Qt::ControlModifier);
    QCOMPARE(grid.selectedIndexes(), (QList<int>{1, 3, 4}));
    grid.clickItem(5, Qt::ControlModifier);
    QCOMPARE(grid.selectedIndexes(), (QList<int>{1, 3, 4, 5}));
    grid.clickItem(0, Qt::NoModifier);
    QCOMPARE(grid.selectedIndexes(), QList<int>{0});

    // A real mouse press on the third card selects it.
    QT_CLICK_AT(grid.item(2), Qt::LeftButton, Qt::NoModifier, QPoint(300, 60));
    QCOMPARE(grid.selectedIndexes(), QList<int>{2});
}

void JTGridTest::ctrlASelectsEverything()
{
    JTGridWidget grid;
    grid.resize(1200, 800);
    grid.show();
    for (int i = 0; i < 4; ++i)
        grid.addItem(new JTGridItem());
    // The key goes to the grid itself, which must handle Ctrl+A without any item being clicked
    // first.
    QT_KEY(&grid, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(grid.selectedIndexes(), (QList<int>{0, 1, 2, 3}));
}

void JTGridTest::removingReindexesAndShowsTheBackgroundWhenEmpty()
{
    JTGridWidget grid;
    grid.resize(1200, 800);
    grid.show();
    QVERIFY(grid.isShowingBackground());
    for (int i = 0; i < 4; ++i)
        grid.addItem(new JTGridItem());
    JTGridItem* last = grid.item(3);
    // Removing 0 and 2 of four leaves the old 1 and 3. The object that was at 3 must now sit at 1
    // and report index 1, so indexes are renumbered without gaps.
    grid.removeItems({0, 2});
    QCOMPARE(grid.count(), 2);
    QCOMPARE(grid.item(1), last);
    QCOMPARE(last->index(), 1);
    grid.removeLast();
    grid.removeLast();
    QVERIFY(grid.isShowingBackground());
}

void JTGridTest::ringWaitsUntilAValueAboveZero()
{
    JTCircleProgressBar ring;
    ring.resize(45, 45);
    ring.setRange(0.0, 1.0);
    ring.show();
    // The waiting animation must really run: its value has to move from the first reading within
    // three seconds.
    ring.startWaiting();
    const double first = ring.infiniteAnimationValue();
    QVERIFY(JTTestSupport::waitUntil([&] { return ring.infiniteAnimationValue() != first; }, 3000));
    // Zero keeps the ring waiting, even after 100 ms. Any value above zero, 0.25 here, ends the
    // waiting at once.
    ring.setValue(0);
    QVERIFY(ring.isWaiting());
    QTest::qWait(100);
    QVERIFY(ring.isWaiting());
    ring.setValue(0.25);
    QVERIFY(!ring.isWaiting());
    // The shown value moves to the new one within the 500 ms animation.
    QVERIFY(JTTestSupport::waitUntil([&] { return qFuzzyCompare(ring.shownValue(), 0.25); }, 2000));
    // Grabbing paints the widget, which must give a non-null pixmap once a value is set.
    QVERIFY(!ring.grab().isNull());
}

void JTGridTest::ringReportsClicks()
{
    JTCircleProgressBar ring;
    ring.resize(45, 45);
    ring.show();
    QSignalSpy clicked(&ring, &JTCircleProgressBar::clicked);
    QT_CLICK(&ring);
    QCOMPARE(clicked.count(), 1);
}

void JTGridTest::sliderJumpsToTheClick()
{
    QWidget parent;
    JTSlider slider(Qt::Horizontal, &parent);
    slider.setRange(0, 1000);
    slider.resize(200, 20);
    parent.show();
    QSignalSpy released(&slider, &JTSlider::sliderReleasedAt);
    // A press at x=50 on a 200-pixel slider over 0 to 1000 maps to 50/200×1000=250. Both checks
    // run before the release, so the press alone must move the value and emit sliderReleasedAt.
    QT_PRESS_AT(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(50, 10));
    QCOMPARE(released.count(), 1);
    QCOMPARE(released.first().first().toInt(), 250);
    QCOMPARE(slider.value(), 250);
    QT_RELEASE_AT(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(50, 10));
}

int main(int argc, char** argv)
{
    JTTestSupport::prepare("grid");
    QApplication app(argc, argv);
    JTGridTest test;
    return JTTestSupport::exec(&test, argc, argv);
}

#include "JTGridTest.moc"
