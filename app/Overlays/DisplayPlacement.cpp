/*
 * Computes positions for rectangles that must stay inside an area and off one another. arrange is
 * the main path: it places the displays one by one, trying the own place, then the place beside a
 * neighbour, then a search over candidate places, and compares the outcome with a packed layout if
 * overlaps remain. The functions keep no state and move no widgets, so the caller has to apply the
 * corners they return.
 */
#include "app/Overlays/DisplayPlacement.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <optional>

namespace CorvaneNerith::TalvexLumora::DisplayPlacement {

namespace {

// Along one axis: the near margin first, then the far edge.
int keptInsideAlong(int at, int length, int areaLength, int nearMargin, int farMargin)
{
    // With an area of 400, a length of 100 and margins of 10, a place at 5 becomes 10 and one at
    // 350 becomes min(350, 290) = 290.
    if (at < nearMargin) {
        return nearMargin;
    }
    return std::min(at, areaLength - length - farMargin);
}

int followingAlong(int at, int length, int oldLength, int newLength)
{
    // When the width goes from 800 to 1000, a display 100 wide at 600 has its centre at 650, past
    // 400, and moves to 1000 - (800 - 600) = 800. One at 100 stays, and so does one centred
    // exactly.
    return at + length / 2 > oldLength / 2 ? newLength - (oldLength - at) : at;
}

long long overlapWith(const QRect& display, const std::vector<QRect>& others)
{
    long long total = 0;
    for (const QRect& other : others) {
        const QRect common = display.intersected(other);
        // Rectangles that do not meet have an empty intersection, which adds 0. The cast comes
        // before the product so that it is computed in 64 bits.
        total += static_cast<long long>(common.width()) * common.height();
    }
    return total;
}

// Left squared: it is used just for comparing, and the order is the same without the root.
long long squaredDistance(const QPoint& a, const QPoint& b)
{
    const long long dx = a.x() - b.x();
    const long long dy = a.y() - b.y();
    return dx * dx + dy * dy;
}

// Where one display goes among those placed before it.
QRect placeAmong(const QRect& wanted, const std::vector<QRect>& placed, const QSize& area, const QMargins& margins)
{
    const QRect inside(keptInside(wanted, area, margins), wanted.size());
    if (isClear(inside, placed)) {
        return inside;
    }
    const QRect beside(besideOthers(inside, placed, area.width() - margins.right()), wanted.size());
    // keptInside returns the corner unchanged only if it was inside already. Both tests are
    // needed, as besideOthers looks at neither the bottom nor the left limit and ends at the first
    // place without overlap, which may still be closer to another display than the spacing.
    if (keptInside(beside, area, margins) == beside.topLeft() && isClear(beside, placed)) {
        return beside;
    }
    return QRect(nearestClearPlace(inside, placed, area, margins), wanted.size());
}

// The displays placed one after the other in the given order, after the obstacles; the result in the displays' own
// order.
std::vector<QRect> placeInOrder(const std::vector<QRect>& wanted, const std::vector<std::size_t>& order,
    const QSize& area, const QMargins& margins, const std::vector<QRect>& obstacles)
{
    std::vector<QRect> result(wanted.size());
    std::vector<QRect> placed = obstacles;
    for (const std::size_t index : order) {
        // Written at the display's own index, so the placing order sets who gives way but not the
        // order of the result.
        result[index] = placeAmong(wanted[index], placed, area, margins);
        placed.push_back(result[index]);
    }
    return result;
}

// What the displays cover of one another and of the obstacles; obstacles that overlap one another do not count.
long long crowding(const std::vector<QRect>& displays, const std::vector<QRect>& obstacles)
{
    long long total = overlapArea(displays);
    for (const QRect& display : displays) {
        total += overlapWith(display, obstacles);
    }
    return total;
}

} // namespace

QPoint keptInside(const QRect& display, const QSize& area, const QMargins& margins)
{
    return QPoint(keptInsideAlong(display.x(), display.width(), area.width(), margins.left(), margins.right()),
        keptInsideAlong(display.y(), display.height(), area.height(), margins.top(), margins.bottom()));
}

QPoint besideOthers(const QRect& display, const std::vector<QRect>& others, int rightLimit)
{
    QRect placed = display;
    // Once set it stays set, so that all later steps go left. If it were decided anew at each
    // step, a display between two neighbours could be sent to and fro without end.
    bool overflow = false;
    for (;;) {
        const auto overlapped
            = std::find_if(others.begin(), others.end(), [&](const QRect& other) { return other.intersects(placed); });
        if (overlapped == others.end()) {
            return placed.topLeft();
        }
        // With a right limit of 800, a neighbour at 600 that is 150 wide and a display 100 wide,
        // the right-hand place would end at 600 + 150 + 6 + 100 = 856, so the display goes to 600
        // - 100 - 6 = 494.
        overflow = overflow || overlapped->x() + overlapped->width() + spacing + placed.width() > rightLimit;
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
    // The hint is applied last and so wins over the area: a stored width of 500 in an area of 400
    // with a hint of 450 becomes 400, then 450.
    return stored.boundedTo(area).expandedTo(hint);
}

QPoint anchoredPlace(const Anchor& anchor, const QSize& display, const QSize& window, bool followsEdges)
{
    if (!followsEdges) {
        return anchor.place;
    }
    return followingResize(QRect(anchor.place, display), anchor.window, window);
}

bool isClear(const QRect& display, const std::vector<QRect>& others)
{
    // Growing one of the two rectangles is enough. A gap of exactly 6 pixels counts as clear, one
    // of 5 does not.
    const QRect withSpacing = display.adjusted(-spacing, -spacing, spacing, spacing);
    return std::none_of(
        others.begin(), others.end(), [&](const QRect& other) { return withSpacing.intersects(other); });
}

QPoint nearestClearPlace(
    const QRect& display, const std::vector<QRect>& others, const QSize& area, const QMargins& margins)
{
    const QPoint own = keptInside(display, area, margins);
    const int w = display.width();
    const int h = display.height();
    // Each x is later combined with each y, so n others give (3 + 2n) squared candidates: 121 for
    // four of them.
    std::vector<int> xs = {margins.left(), area.width() - margins.right() - w, own.x()};
    std::vector<int> ys = {margins.top(), area.height() - margins.bottom() - h, own.y()};
    for (const QRect& other : others) {
        xs.push_back(other.x() + other.width() + spacing);
        xs.push_back(other.x() - spacing - w);
        ys.push_back(other.y() + other.height() + spacing);
        ys.push_back(other.y() - spacing - h);
    }

    std::optional<QPoint> clear;
    long long clearDistance = std::numeric_limits<long long>::max();
    QPoint leastOverlapping = own;
    long long leastOverlap = std::numeric_limits<long long>::max();
    long long leastOverlapDistance = std::numeric_limits<long long>::max();
    for (const int x : xs) {
        for (const int y : ys) {
            // A candidate beyond the margins is pulled back in rather than dropped, so each place
            // tried obeys the margins if the display fits.
            const QRect candidate(keptInside(QRect(x, y, w, h), area, margins), display.size());
            const long long distance = squaredDistance(candidate.topLeft(), own);
            if (isClear(candidate, others)) {
                // Strictly less, so among equally near places the first one tried is kept.
                if (distance < clearDistance) {
                    clear = candidate.topLeft();
                    clearDistance = distance;
                }
                continue;
            }
            const long long overlap = overlapWith(candidate, others);
            if (overlap < leastOverlap || (overlap == leastOverlap && distance < leastOverlapDistance)) {
                leastOverlapping = candidate.topLeft();
                leastOverlap = overlap;
                leastOverlapDistance = distance;
            }
        }
    }
    return clear.value_or(leastOverlapping);
}

std::vector<QPoint> arrange(
    const std::vector<QRect>& wanted, const QSize& area, const QMargins& margins, const std::vector<QRect>& obstacles)
{
    std::vector<std::size_t> order(wanted.size());
    std::iota(order.begin(), order.end(), std::size_t {0});
    std::vector<QRect> placed = placeInOrder(wanted, order, area, margins, obstacles);

    const long long crowded = crowding(placed, obstacles);
    // The second attempt is made only when the first leaves an overlap; otherwise each display
    // keeps the place found from its wanted one. The sort is stable, so displays of equal size
    // keep their precedence.
    if (crowded > 0) {
        // Largest first from the top-left corner: rows of displays, which fit where scattered own places do not.
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            const QSize sa = wanted[a].size();
            const QSize sb = wanted[b].size();
            return sa.height() != sb.height() ? sa.height() > sb.height() : sa.width() > sb.width();
        });
        std::vector<QRect> fromCorner;
        fromCorner.reserve(wanted.size());
        for (const QRect& display : wanted) {
            // All of them want the same corner: the first one placed gets it if no obstacle is in
            // the way, and placeAmong spreads the rest from there.
            fromCorner.emplace_back(QPoint(margins.left(), margins.top()), display.size());
        }
        std::vector<QRect> packed = placeInOrder(fromCorner, order, area, margins, obstacles);
        // On a tie the first attempt stays, since it is the one closer to where the displays want
        // to be.
        if (crowding(packed, obstacles) < crowded) {
            placed = std::move(packed);
        }
    }

    std::vector<QPoint> corners;
    corners.reserve(placed.size());
    for (const QRect& display : placed) {
        corners.push_back(display.topLeft());
    }
    return corners;
}

long long overlapArea(const std::vector<QRect>& rectangles)
{
    long long total = 0;
    for (std::size_t i = 0; i < rectangles.size(); ++i) {
        // Only the rectangles after i are compared, so a pair is not counted twice. Three
        // rectangles sharing the same 10 by 10 patch add 3 * 100 = 300.
        total += overlapWith(rectangles[i], std::vector<QRect>(rectangles.begin() + i + 1, rectangles.end()));
    }
    return total;
}

} // namespace CorvaneNerith::TalvexLumora::DisplayPlacement
