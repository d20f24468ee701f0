// Where the overlay displays go: kept inside the fan display, moved off one another, carried along with the window,
// and sized from what was stored.
#include "app/Overlays/DisplayPlacement.h"

#include "app/testing/AppTestSupport.h"

#include <gtest/gtest.h>
#include <vector>

using namespace CorvaneNerith::TalvexLumora;
using namespace CorvaneNerith::TalvexLumora::DisplayPlacement;

namespace {

const QSize fan(1000, 700);
const QMargins groupMargins(6, 6, 6, 6);

struct InsideCase
{
    std::string name;
    QRect display;
    QPoint expected;
};

class KeptInsideTest : public ::testing::TestWithParam<InsideCase>
{
};

TEST_P(KeptInsideTest, StaysWithinTheMargins)
{
    EXPECT_EQ(keptInside(GetParam().display, fan, groupMargins), GetParam().expected);
}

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
    const QRect at(placed, GetParam().display.size());
    for (const QRect& other : GetParam().others) {
        EXPECT_FALSE(at.intersects(other));
    }
}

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
    EXPECT_EQ(boundedSize(GetParam().stored, QSize(150, 60), fan), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Displays, BoundedSizeTest,
    ::testing::Values(SizeCase {"as stored", QSize(220, 90), QSize(220, 90)},
        SizeCase {"below the contents", QSize(20, 10), QSize(150, 60)},
        SizeCase {"larger than the fan", QSize(50000, 90000), QSize(1000, 700)},
        SizeCase {"one side too small", QSize(400, 5), QSize(400, 60)}),
    Testing::CaseName());

} // namespace
