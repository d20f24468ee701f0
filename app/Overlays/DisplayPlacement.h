#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <vector>

// Where the overlay displays go over the fan display: kept inside it, moved off one another, carried along when the
// window is resized, and sized from what was stored. Plain geometry, in the fan display's coordinates.
namespace CorvaneNerith::TalvexLumora::DisplayPlacement {

// Free pixels between two displays set side by side.
constexpr int spacing = 6;

// The top-left corner that keeps the display inside the area less the margins: pulled right and down to the top-left
// margins, then left and up so that its far edges stay inside. A display larger than the area ends against the
// far margins.
QPoint keptInside(const QRect& display, const QSize& area, const QMargins& margins);

// The top-left corner at which the display overlaps none of the others (the visible displays, in the order of the
// placement list): it goes beside the first one it overlaps, top-aligned, `spacing` pixels to its right, and from the
// first time that right-hand place would pass rightLimit on, to the left of each one it overlaps. Each step moves it
// by at least 7 pixels one way, so it ends.
QPoint besideOthers(const QRect& display, const std::vector<QRect>& others, int rightLimit);

// Where a display goes when the window changes size: one whose centre lies in the right (bottom) half keeps its
// distance from the right (bottom) edge, the others stay. An unknown previous size (a first show) moves nothing.
QPoint followingResize(const QRect& display, const QSize& oldSize, const QSize& newSize);

// A stored size made usable: never below what the contents need (the hint), never larger than the area on either
// side unless the contents need it.
QSize boundedSize(const QSize& stored, const QSize& hint, const QSize& area);

// A display's own place: where it was put (loaded, dragged there) and the size of the window at that moment.
struct Anchor
{
    QPoint place;
    QSize window;
};

// Where an anchored display of that size wants to be while the window has this size. One that follows the edges is
// carried along as by followingResize from the anchor's window size, so that it comes back to its own place whenever
// the window has that size again, however many resizes came between; one that does not keeps its place.
QPoint anchoredPlace(const Anchor& anchor, const QSize& display, const QSize& window, bool followsEdges);

// Whether the display keeps `spacing` free pixels from each of the others.
bool isClear(const QRect& display, const std::vector<QRect>& others);

// The place nearest to the display's own, inside the area less the margins, that keeps clear of the others; when no
// place does, the one that overlaps them least (nearest among equals). A free place, if there is one, is found:
// every free place can slide up and left until it meets an edge or another display, and those are the places tried.
QPoint nearestClearPlace(
    const QRect& display, const std::vector<QRect>& others, const QSize& area, const QMargins& margins);

// Places the displays, given where each wants to be, in order of precedence: each stays at its own place (pulled
// inside) when that keeps clear of the obstacles and of those placed before it, else goes beside the one it meets as
// besideOthers puts it when that is inside and clear, else to the nearest clear place. When that leaves overlaps, the
// displays are packed from the top-left corner, largest first, and that packing is taken when it overlaps less. The
// obstacles are fixed (what the arrangement does not place but must not cover). No two overlap, none covers an
// obstacle and none reaches past the margins as long as they fit; the result is one top-left corner per display, in
// the given order.
std::vector<QPoint> arrange(const std::vector<QRect>& wanted, const QSize& area, const QMargins& margins,
    const std::vector<QRect>& obstacles = {});

// The pixels where two or more of the rectangles overlap, counted once per pair.
long long overlapArea(const std::vector<QRect>& rectangles);

} // namespace CorvaneNerith::TalvexLumora::DisplayPlacement
