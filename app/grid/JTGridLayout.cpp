/*
 * Works out where each fixed-size card of the grid goes: how many columns fit a width, the centred
 * rectangle of the card at an index, and the height its rows need.
 */
#include "JTGridLayout.h"

int JTGridLayout::columns(int width) const
{
    int c = 1;
    // With the default sizes and width 1200, c = 2 gives 40 + 1614, which is not below 1200, so
    // the loop stops at two columns.
    while (c * hSpacing + (c + 1) * itemWidth < width)
        ++c;
    return c;
}

QRect JTGridLayout::itemRect(int index, int width) const
{
    const int c = columns(width);
    const int x = (itemWidth + hSpacing) * (index % c) + (width - (c - 1) * hSpacing - itemWidth * c) / 2;
    const int row = index / c;
    const int y = row == 0 ? topMargin : (itemHeight + vSpacing) * row + topMargin;
    return QRect(x, y, itemWidth, itemHeight);
}

int JTGridLayout::contentBottom(int count, int width) const
{
    if (count <= 0)
        return topMargin;
    return itemRect(count - 1, width).bottom() + 1;
}
