#pragma once

// Clicks, presses and keys as a user gives them: only on a widget the user
// can see and reach. Qt Test delivers events to hidden, disabled or covered
// widgets just as well, so a test that pressed such a button proved nothing;
// these helpers fail the test instead.
//
// Qt Test programs use the QT_ macros, GoogleTest programs the GT_ ones:
//   QT_CLICK(w)                          left click at the centre
//   QT_CLICK_AT(w, button, modifiers, p) click at p (p null: the centre)
//   QT_DCLICK_AT(w, button, modifiers, p) a double click at p
//   QT_PRESS_AT / QT_RELEASE_AT          the two halves of a drag
//   QT_KEY(w, key, modifiers)            a key to a widget the user can see
//   QT_CHOOSE_TAB(tabWidget, page)       a click on the tab of `page`

#include <QApplication>
#include <QPoint>
#include <QString>
#include <QTabBar>
#include <QTabWidget>
#include <QWidget>
#include <QtTest/QTest>

namespace QuenraTestClick {

// Why a user could not reach `widget` at `pos` (its own coordinates; a null
// point means its centre): missing, hidden, disabled, outside its window, or
// covered by another widget there. Empty when the user can reach it.
inline QString obstacle(const QWidget* widget, QPoint pos = QPoint())
{
    if (!widget)
        return QStringLiteral("the widget does not exist");
    const QString name = widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                                        : widget->objectName();
    if (!widget->isVisible())
        return QStringLiteral("%1 is not visible").arg(name);
    if (!widget->isEnabled())
        return QStringLiteral("%1 is disabled").arg(name);
    if (pos.isNull())
        pos = widget->rect().center();
    if (!widget->rect().contains(pos))
        return QStringLiteral("the point lies outside %1").arg(name);
    const QWidget* window = widget->window();
    const QPoint inWindow = widget->mapTo(window, pos);
    if (!window->rect().contains(inWindow))
        return QStringLiteral("%1 lies outside its window").arg(name);
    // Clipped by a parent (a scroll area's viewport, say) or covered by a
    // sibling: the window's widget at that point is another one.
    const QWidget* hit = window->childAt(inWindow);
    if (!hit)
        hit = window;
    if (hit != widget && !widget->isAncestorOf(hit)) {
        const QString other = hit->objectName().isEmpty() ? QString::fromLatin1(hit->metaObject()->className())
                                                           : hit->objectName();
        return QStringLiteral("%1 is covered by %2 there").arg(name, other);
    }
    return QString();
}

// The middle of the tab that shows `page` in `tabs`; a null point (which
// then fails the click) when `page` is not one of its pages.
inline QPoint tabCentre(const QTabWidget* tabs, const QWidget* page)
{
    const int index = tabs ? tabs->indexOf(const_cast<QWidget*>(page)) : -1;
    return index < 0 ? QPoint(-1, -1) : tabs->tabBar()->tabRect(index).center();
}

} // namespace QuenraTestClick

// The Qt Test and GoogleTest forms of one check.
#define QUENRA_TEST_REACH_QT(widget, pos)                                                                   \
    do {                                                                                                    \
        const QString quenraWhy = QuenraTestClick::obstacle((widget), (pos));                               \
        QVERIFY2(quenraWhy.isEmpty(), qPrintable(quenraWhy));                                               \
    } while (0)
#define QUENRA_TEST_REACH_GT(widget, pos)                                                                   \
    do {                                                                                                    \
        const QString quenraWhy = QuenraTestClick::obstacle((widget), (pos));                               \
        ASSERT_TRUE(quenraWhy.isEmpty()) << quenraWhy.toStdString();                                        \
    } while (0)

#define QT_CLICK_AT(widget, button, modifiers, pos)                                                         \
    do {                                                                                                    \
        QUENRA_TEST_REACH_QT(widget, pos);                                                                  \
        QTest::mouseClick(widget, button, modifiers, pos);                                          \
    } while (0)
#define QT_CLICK(widget) QT_CLICK_AT(widget, Qt::LeftButton, Qt::KeyboardModifiers(), QPoint())
#define QT_DCLICK_AT(widget, button, modifiers, pos)                                                        \
    do {                                                                                                    \
        QUENRA_TEST_REACH_QT(widget, pos);                                                                  \
        QTest::mouseDClick(widget, button, modifiers, pos);                                                 \
    } while (0)
#define QT_PRESS_AT(widget, button, modifiers, pos)                                                         \
    do {                                                                                                    \
        QUENRA_TEST_REACH_QT(widget, pos);                                                                  \
        QTest::mousePress(widget, button, modifiers, pos);                                          \
    } while (0)
#define QT_RELEASE_AT(widget, button, modifiers, pos)                                                       \
    do {                                                                                                    \
        QUENRA_TEST_REACH_QT(widget, QPoint());                                                             \
        QTest::mouseRelease(widget, button, modifiers, pos);                                        \
    } while (0)
#define QT_KEY(widget, key, modifiers)                                                                      \
    do {                                                                                                    \
        QUENRA_TEST_REACH_QT(widget, QPoint());                                                             \
        QTest::keyClick(widget, key, modifiers);                                                      \
    } while (0)

#define QT_CHOOSE_TAB(tabs, page)                                                                           \
    QT_CLICK_AT((tabs)->tabBar(), Qt::LeftButton, {}, QuenraTestClick::tabCentre(tabs, page))

#define GT_CLICK_AT(widget, button, modifiers, pos)                                                         \
    do {                                                                                                    \
        QUENRA_TEST_REACH_GT(widget, pos);                                                                  \
        QTest::mouseClick(widget, button, modifiers, pos);                                          \
    } while (0)
#define GT_CLICK(widget) GT_CLICK_AT(widget, Qt::LeftButton, Qt::KeyboardModifiers(), QPoint())
#define GT_PRESS_AT(widget, button, modifiers, pos)                                                         \
    do {                                                                                                    \
        QUENRA_TEST_REACH_GT(widget, pos);                                                                  \
        QTest::mousePress(widget, button, modifiers, pos);                                          \
    } while (0)
#define GT_RELEASE_AT(widget, button, modifiers, pos)                                                       \
    do {                                                                                                    \
        QUENRA_TEST_REACH_GT(widget, QPoint());                                                             \
        QTest::mouseRelease(widget, button, modifiers, pos);                                        \
    } while (0)
#define GT_KEY(widget, key, modifiers)                                                                      \
    do {                                                                                                    \
        QUENRA_TEST_REACH_GT(widget, QPoint());                                                             \
        QTest::keyClick(widget, key, modifiers);                                                      \
    } while (0)
