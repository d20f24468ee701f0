// Where the overlay displays go: kept inside the fan display, moved off one another, carried along with the window,
// sized from what was stored, and arranged all together so that none covers another while they fit.
#include "app/Overlays/DisplayPlacement.h"

#include "app/testing/AppTestSupport.h"

#include <gtest/gtest.h>
#include <vector>

using namespace CorvaneNerith::TalvexLumora;
using namespace CorvaneNerith::TalvexLumora::DisplayPlacement;

namespace {

// The area in which the keptInside and boundedSize cases are worked out. The arrange and
// nearestClearPlace cases give smaller areas of their own, so a change here moves the expected
// numbers of those first two groups only.
const QSize fan(1000, 700);
// Six pixels on each side. The keptInside and nearestClearPlace cases use it, while boundedSize is
// not given it and may fill the whole fan.
const QMargins groupMargins(6, 6, 6, 6);

struct InsideCase
{
    std::string name;
    QRect display;
    // The expected top-left corner; the display's size has no part in the result, as keptInside
    // only moves it.
    QPoint expected;
};

class KeptInsideTest : public ::testing::TestWithParam<InsideCase>
{
};

TEST_P(KeptInsideTest, StaysWithinTheMargins)
{
    EXPECT_EQ(keptInside(GetParam().display, fan, groupMargins), GetParam().expected);
}

// The limits on the right and below are 1000 - 6 - 200 = 794 and 700 - 6 - 90 = 604. For a display
// larger than the fan they win over the left and top margins: 1000 - 6 - 1200 = -206 and 700 - 6 -
// 800 = -106, so it overhangs at the top left and its right and bottom edges keep their margins.
INSTANTIATE_TEST_SUITE_P(Displays, KeptInsideTest,
    ::testing::Values(InsideCase {"inside already", QRect(80, 8, 200, 90), QPoint(80, 8)},
        InsideCase {"above and left of the fan", QRect(-300, -50, 200, 90), QPoint(6, 6)},
        InsideCase {"past the right and bottom", QRect(950, 680, 200, 90), QPoint(794, 604)},
        InsideCase {"far beyond, as a hand-edited setting", QRect(2000000, 2000000, 200, 90), QPoint(794, 604)},
        InsideCase {"larger than the fan", QRect(100, 100, 1200, 800), QPoint(-206, -106)}),
    Testing::CaseName());

struct OverlapCase
{
    std::string name;
    QRect display;
    std::vector<QRect> others;
    // The limit for a place on the right: a display that would end beyond it goes to the left
    // instead.
    int windowWidth;
    QPoint expected;
};

class BesideOthersTest : public ::testing::TestWithParam<OverlapCase>
{
};

TEST_P(BesideOthersTest, EndsOverlappingNone)
{
    const QPoint placed = besideOthers(GetParam().display, GetParam().others, GetParam().windowWidth);
    EXPECT_EQ(placed, GetParam().expected);
    // Checked apart from the expected point, so that a wrongly written expectation cannot let an
    // overlap through. Displays that merely touch do not intersect, so the 6-pixel gap is held by
    // the expected points alone.
    const QRect at(placed, GetParam().display.size());
    for (const QRect& other : GetParam().others) {
        EXPECT_FALSE(at.intersects(other));
    }
}

// A step to the right ends at the other's x + its width + 6, as in 80 + 200 + 6 = 286, and takes
// the other's y. At the crowded edge 900 + 200 + 6 + 200 = 1306 passes 1200, so the display goes
// to 900 - 6 - 200 = 694, meets the one at 690 and ends at 690 - 6 - 200 = 484. The last case
// steps through 894 and 744 to 614 without turning back.
INSTANTIATE_TEST_SUITE_P(Displays, BesideOthersTest,
    ::testing::Values(OverlapCase {"alone", QRect(80, 8, 200, 90), {}, 1200, QPoint(80, 8)},
        OverlapCase {"clear of the others", QRect(80, 8, 200, 90), {QRect(400, 8, 100, 100)}, 1200, QPoint(80, 8)},
        // Two displays stored at one spot: the later one stands 6 pixels to the right, top-aligned.
        OverlapCase {"same spot", QRect(80, 8, 200, 90), {QRect(80, 8, 200, 90)}, 1200, QPoint(286, 8)},
        OverlapCase {"top-aligned with the one it meets", QRect(100, 50, 150, 60), {QRect(80, 20, 100, 100)}, 1200,
            QPoint(186, 20)},
        OverlapCase {"past a row of displays", QRect(80, 8, 100, 50),
            {QRect(80, 8, 100, 50), QRect(186, 8, 100, 50), QRect(292, 8, 100, 50)}, 1200, QPoint(398, 8)},
        // The right-hand place would pass the window: to the left, and on leftwards past the next one.
        OverlapCase {"crowded right edge", QRect(900, 8, 200, 90), {QRect(900, 8, 200, 90), QRect(690, 8, 200, 90)},
            1200, QPoint(484, 8)},
        OverlapCase {"once left, always left", QRect(1000, 8, 100, 50),
            {QRect(1000, 8, 100, 50), QRect(850, 8, 100, 50), QRect(720, 8, 100, 50)}, 1150, QPoint(614, 8)}),
    Testing::CaseName());

// Sizes of the surrounding window before and after a resize; the display keeps its own size and
// only its position may change.
struct ResizeCase
{
    std::string name;
    QRect display;
    QSize oldSize;
    QSize newSize;
    QPoint expected;
};

class FollowingResizeTest : public ::testing::TestWithParam<ResizeCase>
{
};

TEST_P(FollowingResizeTest, KeepsItsDistanceFromTheNearerEdges)
{
    EXPECT_EQ(followingResize(GetParam().display, GetParam().oldSize, GetParam().newSize), GetParam().expected);
}

// The display's centre in the old size decides, for each axis by itself. At x = 900 the centre is
// 1000, beyond 600, so the display moves by the full 200 pixels of growth to 1100. At y = 600 it
// is 645, beyond 400, so losing 100 pixels of height gives 500. A centre exactly at 600 counts as
// the left half. An old size of (-1, -1) is Qt's invalid size, which has no edges to measure from.
INSTANTIATE_TEST_SUITE_P(Displays, FollowingResizeTest,
    ::testing::Values(
        ResizeCase {"left half stays", QRect(80, 8, 200, 90), QSize(1200, 800), QSize(1400, 800), QPoint(80, 8)},
        ResizeCase {
            "right half follows the edge", QRect(900, 8, 200, 90), QSize(1200, 800), QSize(1400, 800), QPoint(1100, 8)},
        ResizeCase {"bottom half follows the edge", QRect(80, 600, 200, 90), QSize(1200, 800), QSize(1200, 700),
            QPoint(80, 500)},
        ResizeCase {"centre exactly in the middle stays", QRect(500, 8, 200, 90), QSize(1200, 800), QSize(1400, 800),
            QPoint(500, 8)},
        ResizeCase {"first show: nothing to keep", QRect(900, 600, 200, 90), QSize(-1, -1), QSize(1400, 800),
            QPoint(900, 600)}),
    Testing::CaseName());

struct SizeCase
{
    std::string name;
    QSize stored;
    QSize expected;
};

class BoundedSizeTest : public ::testing::TestWithParam<SizeCase>
{
};

TEST_P(BoundedSizeTest, NeverBelowTheContentsNorBeyondTheFan)
{
    // The lower bound is 150 × 60, standing for the contents, and the upper bound is the fan.
    EXPECT_EQ(boundedSize(GetParam().stored, QSize(150, 60), fan), GetParam().expected);
}

// Width and height are bounded separately: 400 × 5 keeps its width and only the height rises to
// 60.
INSTANTIATE_TEST_SUITE_P(Displays, BoundedSizeTest,
    ::testing::Values(SizeCase {"as stored", QSize(220, 90), QSize(220, 90)},
        SizeCase {"below the contents", QSize(20, 10), QSize(150, 60)},
        SizeCase {"larger than the fan", QSize(50000, 90000), QSize(1000, 700)},
        SizeCase {"one side too small", QSize(400, 5), QSize(400, 60)}),
    Testing::CaseName());

// The place is where the display was put, not where it last stood; window is the size it has to be
// shown in now.
struct AnchorCase
{
    std::string name;
    QPoint place;
    // When false, the place is returned unchanged whatever the window's size.
    bool followsEdges;
    QSize window;
    QPoint expected;
};

class AnchoredPlaceTest : public ::testing::TestWithParam<AnchorCase>
{
};

// Placed at (x, y) on a window of 1200 × 800; the display is 200 × 90.
TEST_P(AnchoredPlaceTest, FollowsTheNearerEdgesOfTheWindowFromWhereItWasPut)
{
    // The anchor keeps the window's size together with the place, since the place alone does not
    // tell which edges were nearer. As no current position is passed, successive resizes cannot
    // add up, and a window returned to 1200 × 800 gives the original place again.
    const Anchor anchor {GetParam().place, QSize(1200, 800)};
    EXPECT_EQ(anchoredPlace(anchor, QSize(200, 90), GetParam().window, GetParam().followsEdges), GetParam().expected);
}

// The larger window adds 720 and 280 pixels, so (900, 600) becomes (1620, 880); the smaller one
// takes away 240 and 260, which gives (660, 340).
INSTANTIATE_TEST_SUITE_P(Displays, AnchoredPlaceTest,
    ::testing::Values(AnchorCase {"same window", QPoint(900, 600), true, QSize(1200, 800), QPoint(900, 600)},
        AnchorCase {
            "right and bottom half, larger window", QPoint(900, 600), true, QSize(1920, 1080), QPoint(1620, 880)},
        AnchorCase {"right and bottom half, smaller window", QPoint(900, 600), true, QSize(960, 540), QPoint(660, 340)},
        AnchorCase {"left and top half", QPoint(80, 8), true, QSize(960, 540), QPoint(80, 8)},
        AnchorCase {"keeps its place", QPoint(900, 600), false, QSize(1920, 1080), QPoint(900, 600)}),
    Testing::CaseName());

struct ArrangeCase
{
    std::string name;
    std::vector<QRect> wanted;
    QSize area;
    // In the order of wanted, even where the packing handles the displays in another order.
    std::vector<QPoint> expected;
    // Fixed: the displays stay off them.
    std::vector<QRect> obstacles = {};
};

class ArrangeTest : public ::testing::TestWithParam<ArrangeCase>
{
};

// Without margins, so that the places read plainly.
TEST_P(ArrangeTest, KeepsTheDisplaysApartAndInside)
{
    const std::vector<QPoint> placed = arrange(GetParam().wanted, GetParam().area, QMargins(), GetParam().obstacles);
    // Fatal on a mismatch, because the loop below uses the index of each place to look up its
    // display's size in wanted.
    ASSERT_EQ(placed, GetParam().expected);
    std::vector<QRect> at;
    for (std::size_t i = 0; i < placed.size(); ++i) {
        at.emplace_back(placed[i], GetParam().wanted[i].size());
        EXPECT_TRUE(QRect(QPoint(), GetParam().area).contains(at.back())) << i;
        // Obstacles are checked here because the overlap sum below covers the displays alone.
        EXPECT_TRUE(isClear(at.back(), GetParam().obstacles)) << i;
    }
    EXPECT_EQ(overlapArea(at), 0);
}

// The gap of 6 pixels holds between displays even with no margins. Off the obstacle at y = 260 the
// first display rises to 260 - 6 - 50 = 204 and the second to 204 - 6 - 50 = 148. In the last case
// three displays need 3 × 100 + 2 × 6 = 312 of the 318 pixels of width; one left at x = 150 would
// leave no room for a second to its right, so all three are packed, at y = 94 + 6 = 100.
INSTANTIATE_TEST_SUITE_P(Displays, ArrangeTest,
    ::testing::Values(ArrangeCase {"own places apart stay", {QRect(0, 0, 100, 50), QRect(200, 0, 100, 50)},
                          QSize(400, 300), {QPoint(0, 0), QPoint(200, 0)}},
        ArrangeCase {"pulled inside", {QRect(350, 280, 100, 50)}, QSize(400, 300), {QPoint(300, 250)}},
        // The first keeps its place; the later one goes beside it, as switching on always placed it.
        ArrangeCase {"one place for two", {QRect(0, 0, 100, 50), QRect(0, 0, 100, 50)}, QSize(400, 300),
            {QPoint(0, 0), QPoint(106, 0)}},
        // Beside would pass the right edge (and the left one): the nearest free place, below.
        ArrangeCase {"no room beside", {QRect(0, 0, 250, 50), QRect(0, 0, 250, 50)}, QSize(300, 300),
            {QPoint(0, 0), QPoint(0, 56)}},
        ArrangeCase {"nearest free place of three",
            {QRect(0, 0, 140, 50), QRect(150, 0, 140, 50), QRect(100, 20, 100, 50)}, QSize(300, 300),
            {QPoint(0, 0), QPoint(150, 0), QPoint(100, 56)}},
        // Own places that leave no room for the wide ones: packed from the corner instead, largest first.
        ArrangeCase {"packed when own places do not fit",
            {QRect(100, 50, 100, 100), QRect(0, 0, 200, 100), QRect(0, 100, 200, 100)}, QSize(306, 206),
            {QPoint(206, 0), QPoint(0, 0), QPoint(0, 106)}},
        // An obstacle comes before every display: the first one moves off it, the second one off both.
        ArrangeCase {"off an obstacle", {QRect(300, 250, 100, 50), QRect(300, 250, 100, 50)}, QSize(400, 300),
            {QPoint(300, 204), QPoint(300, 148)}, {QRect(320, 260, 72, 38)}},
        ArrangeCase {"own place clear of an obstacle stays", {QRect(0, 250, 100, 50)}, QSize(400, 300),
            {QPoint(0, 250)}, {QRect(164, 254, 72, 38)}},
        // Only one row beside the obstacle has room for all three: the packing keeps off it too.
        ArrangeCase {"packed beside an obstacle",
            {QRect(150, 106, 100, 100), QRect(150, 106, 100, 100), QRect(150, 106, 100, 100)}, QSize(318, 206),
            {QPoint(0, 100), QPoint(106, 100), QPoint(212, 100)}, {QRect(0, 0, 318, 94)}}),
    Testing::CaseName());

// More than fits: they overlap, but as little as they can.
TEST(ArrangeTooManyTest, OverlapsAsLittleAsPossible)
{
    // Two widths of 100 in an area of 150 must share at least 50 pixels over the full height of
    // 100. The places themselves are left open, as more than one arrangement reaches that minimum.
    const std::vector<QPoint> placed
        = arrange({QRect(0, 0, 100, 100), QRect(0, 0, 100, 100)}, QSize(150, 100), QMargins());
    ASSERT_EQ(placed.size(), 2u);
    const std::vector<QRect> at = {QRect(placed[0], QSize(100, 100)), QRect(placed[1], QSize(100, 100))};
    EXPECT_EQ(overlapArea(at), 50 * 100);
    // Being short of room does not allow a display to leave the area.
    for (const QRect& display : at) {
        EXPECT_TRUE(QRect(0, 0, 150, 100).contains(display));
    }
}

struct ClearCase
{
    std::string name;
    QRect display;
    std::vector<QRect> others;
    QPoint expected;
};

class NearestClearPlaceTest : public ::testing::TestWithParam<ClearCase>
{
};

TEST_P(NearestClearPlaceTest, MovesNoFurtherThanNeeded)
{
    // The area is 400 × 300 with the 6-pixel margins, so displays have to stay between 6 and 394
    // across and between 6 and 294 down.
    EXPECT_EQ(
        nearestClearPlace(GetParam().display, GetParam().others, QSize(400, 300), groupMargins), GetParam().expected);
}

// Touching is not clear: the display at x = 100 starts just where the other ends, 40 + 60, and
// still moves to 106 for the gap. The wide one ends at 6 + 40 = 46, which gives y = 52. The free
// corner starts at 6 + 250 + 6 = 262 and 6 + 170 + 6 = 182, and the display ends there at 362 and
// 282, within the margins.
INSTANTIATE_TEST_SUITE_P(Displays, NearestClearPlaceTest,
    ::testing::Values(ClearCase {"already clear", QRect(10, 10, 50, 50), {QRect(200, 200, 50, 50)}, QPoint(10, 10)},
        ClearCase {"a few pixels right", QRect(100, 100, 50, 50), {QRect(40, 100, 60, 50)}, QPoint(106, 100)},
        ClearCase {"below a wide one", QRect(100, 20, 50, 50), {QRect(6, 6, 388, 40)}, QPoint(100, 52)},
        ClearCase {"into the one free corner", QRect(6, 6, 100, 100), {QRect(6, 6, 250, 288), QRect(262, 6, 132, 170)},
            QPoint(262, 182)}),
    Testing::CaseName());
} // namespace
