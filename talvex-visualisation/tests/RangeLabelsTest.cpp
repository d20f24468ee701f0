/*
 * Checks the distance labels written along both straight edges of the fan. Labels come in pairs
 * from the apex outwards, right before left, at fifths of the range, and their positions are in
 * fan space, so turning the view changes text, angle and alignment but not the place. The tests
 * cover those three together, the angles at which an edge turns its text, and the unit.
 */
#include "talvex-visualisation/Geometry/RangeLabels.h"

#include "core/Units/Feet.h"
#include "core/Units/Metres.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace CorvaneNerith::Talvex::Visualisation;
using namespace CorvaneNerith::Talvex::Visualisation::Geometry;
using CorvaneNerith::DataProcessing::Units::Distance::Feet;
using CorvaneNerith::DataProcessing::Units::Distance::Metres;

TEST(RangeLabels, TenMetresUprightAndTurnedHalfATurn)
{
    const Metres metres;
    // An opening of 130 degrees leaves (180 - 130) / 2 = 25 on either side, which is the angle of
    // the right edge above the horizontal used for the positions below.
    const FanShape shape {130.0f, 25};
    const std::vector<std::string> values = {"2.0m", "4.0m", "6.0m", "8.0m", "10.0m"};
    struct Side
    {
        float rotation;
        std::string (*rightText)(const std::string&);
        int rightRotation;
        std::uint8_t rightAlignment;
        std::string (*leftText)(const std::string&);
        int leftRotation;
        std::uint8_t leftAlignment;
    };
    auto spaceFirst = [](const std::string& v) { return " " + v; };
    auto spaceLast = [](const std::string& v) { return v + " "; };
    // Upright, each label starts at the edge and reads outwards; turned, each is written from the other end, so it
    // is never upside down and its space stays against the edge line.
    const std::vector<Side> cases = {
        {0.0f, +spaceFirst, -65, 16, +spaceLast, 65, 18},
        {180.0f, +spaceLast, -245, 18, +spaceFirst, -115, 16},
    };
    for (const Side& c : cases) {
        SCOPED_TRACE(c.rotation);
        const std::vector<RangeLabelParams> labels = makeRangeLabels(shape, 10.0, &metres, c.rotation);
        ASSERT_EQ(labels.size(), 10u);
        for (std::size_t k = 0; k < 5; ++k) {
            const RangeLabelParams& right = labels[2 * k];
            const RangeLabelParams& left = labels[2 * k + 1];
            // The labels divide the range evenly: k = 0 is at 0.2 of it, which is 2 m of 10 m, and
            // k = 4 is on the arc.
            const float radius = static_cast<float>(k + 1) / 5.0f;
            EXPECT_EQ(right.text, c.rightText(values[k]));
            EXPECT_EQ(right.rotation, c.rightRotation);
            EXPECT_EQ(right.alignment, c.rightAlignment);
            EXPECT_NEAR(right.x, radius * std::cos(25.0f * DegreesToRadians), 1e-6);
            EXPECT_NEAR(right.y, radius * std::sin(25.0f * DegreesToRadians), 1e-6);
            EXPECT_EQ(left.text, c.leftText(values[k]));
            EXPECT_EQ(left.rotation, c.leftRotation);
            EXPECT_EQ(left.alignment, c.leftAlignment);
            // The left edge mirrors the right one, so only the sign of x differs.
            EXPECT_NEAR(left.x, -right.x, 1e-6);
            EXPECT_NEAR(left.y, right.y, 1e-6);
            EXPECT_FALSE(right.screenSpace);
            EXPECT_FALSE(left.screenSpace);
        }
    }
}

TEST(RangeLabels, EachEdgeTurnsOnItsOwnWhenItPointsDownwards)
{
    const Metres metres;
    const FanShape shape {130.0f, 25};
    struct Case
    {
        float rotation;
        bool rightTurned;
        bool leftTurned;
    };
    // The right edge points at rotation - 65 degrees, the left one at rotation + 65 (0 is to the right, 90 up).
    for (const Case& c : {Case {0.0f, false, false}, Case {30.0f, false, true}, Case {155.0f, false, true},
             Case {156.0f, true, true}, Case {205.0f, true, false}, Case {334.0f, true, false},
             Case {336.0f, false, false}, Case {360.0f, false, false}}) {
        const std::vector<RangeLabelParams> labels = makeRangeLabels(shape, 5.0, &metres, c.rotation);
        ASSERT_EQ(labels.size(), 10u);
        // Alignment tells whether a label is turned, as 18 on the right and 16 on the left occur
        // only then. An edge turns strictly between 90 and 270 degrees: at rotation 155 the right
        // one is at 90 and stays, at 156 it is at 91 and turns, and at 205 the left one has
        // reached 270 and is upright again.
        EXPECT_EQ(labels[0].alignment == 18, c.rightTurned) << c.rotation;
        EXPECT_EQ(labels[1].alignment == 16, c.leftTurned) << c.rotation;
    }
}

TEST(RangeLabels, ValuesAreShownInTheUnitWithOneDecimal)
{
    const Feet feet;
    const std::vector<RangeLabelParams> labels = makeRangeLabels(FanShape {}, 10.0, &feet, 0.0f);
    ASSERT_EQ(labels.size(), 10u);
    // The first label is the innermost right one, 2 m = 6.56 ft; the last is the outermost left
    // one, 10 m = 32.81 ft, with its space at the end.
    EXPECT_EQ(labels[0].text, " 6.6ft");
    EXPECT_EQ(labels[9].text, "32.8ft ");
}

TEST(RangeLabels, WithoutAUnitThereIsNothingToWrite)
{
    EXPECT_TRUE(makeRangeLabels(FanShape {}, 10.0, nullptr, 0.0f).empty());
}
