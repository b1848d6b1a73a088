#pragma once

#include <QRect>

// Where the grid puts its items: fixed-size cards in centred rows.
struct JTGridLayout {
    int itemWidth = 538;
    int itemHeight = 110;
    int hSpacing = 20;
    int vSpacing = 20;
    int topMargin = 10;

    // The largest c >= 1 with (c - 1) * hSpacing + c * itemWidth < width.
    int columns(int width) const;
    QRect itemRect(int index, int width) const;
    // Bottom edge of the last row for `count` items (topMargin when empty).
    int contentBottom(int count, int width) const;
};
