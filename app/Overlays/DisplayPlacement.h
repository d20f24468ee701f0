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
// first time that right-hand place would pass the window's width on, to the left of each one it overlaps. Each step
// moves it by at least 7 pixels one way, so it ends.
QPoint besideOthers(const QRect& display, const std::vector<QRect>& others, int windowWidth);

// Where a display goes when the window changes size: one whose centre lies in the right (bottom) half keeps its
// distance from the right (bottom) edge, the others stay. An unknown previous size (a first show) moves nothing.
QPoint followingResize(const QRect& display, const QSize& oldSize, const QSize& newSize);

// A stored size made usable: never below what the contents need (the hint), never larger than the area on either
// side unless the contents need it.
QSize boundedSize(const QSize& stored, const QSize& hint, const QSize& area);

} // namespace CorvaneNerith::TalvexLumora::DisplayPlacement
