#include "app/Overlays/DisplayPlacement.h"

#include <algorithm>

namespace CorvaneNerith::TalvexLumora::DisplayPlacement {

namespace {

// Along one axis: the near margin first, then the far edge.
int keptInsideAlong(int at, int length, int areaLength, int nearMargin, int farMargin)
{
    if (at < nearMargin) {
        return nearMargin;
    }
    return std::min(at, areaLength - length - farMargin);
}

int followingAlong(int at, int length, int oldLength, int newLength)
{
    return at + length / 2 > oldLength / 2 ? newLength - (oldLength - at) : at;
}

} // namespace

QPoint keptInside(const QRect& display, const QSize& area, const QMargins& margins)
{
    return QPoint(keptInsideAlong(display.x(), display.width(), area.width(), margins.left(), margins.right()),
        keptInsideAlong(display.y(), display.height(), area.height(), margins.top(), margins.bottom()));
}

QPoint besideOthers(const QRect& display, const std::vector<QRect>& others, int windowWidth)
{
    QRect placed = display;
    bool overflow = false;
    for (;;) {
        const auto overlapped
            = std::find_if(others.begin(), others.end(), [&](const QRect& other) { return other.intersects(placed); });
        if (overlapped == others.end()) {
            return placed.topLeft();
        }
        overflow = overflow || overlapped->x() + overlapped->width() + spacing + placed.width() > windowWidth;
        const int x
            = overflow ? overlapped->x() - placed.width() - spacing : overlapped->x() + overlapped->width() + spacing;
        placed.moveTopLeft(QPoint(x, overlapped->y()));
    }
}

QPoint followingResize(const QRect& display, const QSize& oldSize, const QSize& newSize)
{
    if (!oldSize.isValid() || !newSize.isValid()) {
        return display.topLeft();
    }
    return QPoint(followingAlong(display.x(), display.width(), oldSize.width(), newSize.width()),
        followingAlong(display.y(), display.height(), oldSize.height(), newSize.height()));
}

QSize boundedSize(const QSize& stored, const QSize& hint, const QSize& area)
{
    return stored.boundedTo(area).expandedTo(hint);
}

} // namespace CorvaneNerith::TalvexLumora::DisplayPlacement
