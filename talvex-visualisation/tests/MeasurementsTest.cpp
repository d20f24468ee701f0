/*
 * Checks distances and areas measured by dragging over the fan display. Points are chosen in fan
 * space, where the apex is the origin and the arc has radius 1, then mapped into view coordinates
 * as a drag would deliver them. The measuring functions divide the view scale out again and
 * multiply by the range in metres, so the expected values follow from plain geometry. The last
 * test drives the tool classes through their states with the same kind of points.
 */
#include "talvex-visualisation/Measuring/Measurements.h"

#include "core/Units/Feet.h"
#include "core/Units/Metres.h"
#include "core/Units/SquareMetres.h"
#include "talvex-visualisation/FanDisplay.h"
#include "talvex-visualisation/Geometry/FanGeometry.h"
#include "talvex-visualisation/Geometry/ViewTransform.h"
#include "talvex-visualisation/Measuring/CircleAreaFromCentreMeasure.h"
#include "talvex-visualisation/Measuring/RectangleAreaMeasure.h"
#include "talvex-visualisation/Measuring/StraightLineMeasure.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace CorvaneNerith;
using namespace CorvaneNerith::Talvex::Visualisation;
using namespace CorvaneNerith::Talvex::Visualisation::Geometry;
using namespace CorvaneNerith::Talvex::Visualisation::Measuring;

namespace {

// A fan display's view of the default fan on an 800 × 600 widget, turned by the rotation.
struct View
{
    explicit View(float rotation)
    {
        // The fit is optional and is dereferenced unchecked, which holds because 800 × 600 has an
        // area. The bounds must be those of the fan turned by the same rotation as the projection,
        // or the fan would be off centre.
        fit = *fitFanIntoView(getFanBounds(FanShape {}, rotation), 800, 600);
        projection = makeProjection(rotation, fit.scale, fit.translation);
    }
    QPointF at(double x, double y) const { return projection.map(QPointF(x, y)); }
    ViewFit fit;
    QMatrix4x4 projection;
};

} // namespace

TEST(Measurements, ALineFromTheApexToTheArcIsTheRangeWhateverTheView)
{
    const DataProcessing::Units::Distance::Metres metres;
    for (const float rotation : {0.0f, 90.0f, 190.0f, 333.0f}) {
        const View view(rotation);
        // All three points lie on the unit circle, the last because 0.81 + 0.19 = 1, so each line
        // is one full range long.
        for (const QPointF& arc :
            {QPointF(0, 1), QPointF(std::cos(0.5), std::sin(0.5)), QPointF(-0.9, std::sqrt(0.19))}) {
            const float length = measureStraightLine(
                view.at(0, 0), view.at(arc.x(), arc.y()), 10.0, view.fit.scale.x, view.fit.scale.y);
            EXPECT_NEAR(length, 10.0f, 1e-4) << rotation;
            EXPECT_EQ(makeMeasurementLabel("Distance: ", length, &metres), "Distance: 10.00m");
        }
    }
}

TEST(Measurements, AMeasurementFollowsTheRangeAtTheSamePlaceOnScreen)
{
    const View view(0);
    const QPointF start = view.at(0, 0.2);
    const QPointF end = view.at(0.3, 0.6);
    const float sx = view.fit.scale.x;
    const float sy = view.fit.scale.y;
    // The fan-space offsets are 0.3 and 0.4, so the line is 0.5 of the range: 5 m of 10 m and 10 m
    // of 20 m.
    EXPECT_NEAR(measureStraightLine(start, end, 10.0, sx, sy), 5.0f, 1e-4);
    EXPECT_NEAR(measureStraightLine(start, end, 20.0, sx, sy), 10.0f, 1e-4);
}

TEST(Measurements, RectanglesArePositiveWhicheverWayTheyAreDragged)
{
    const View view(0);
    const float sx = view.fit.scale.x;
    const float sy = view.fit.scale.y;
    // A fan-space rectangle 0.4 × 0.25 of a 10 m range: 4 m × 2.5 m.
    const QPointF a = view.at(-0.2, 0.3);
    const QPointF b = view.at(0.2, 0.55);
    // The four pairs are both diagonals, each dragged in both directions, so width and height take
    // every combination of signs.
    for (const auto& [from, to] : std::vector<std::pair<QPointF, QPointF>> {{a, b}, {b, a},
             {QPointF(a.x(), b.y()), QPointF(b.x(), a.y())}, {QPointF(b.x(), a.y()), QPointF(a.x(), b.y())}}) {
        EXPECT_NEAR(measureRectangle(from, to, 10.0, sx, sy), 10.0f, 1e-3);
    }
}

TEST(Measurements, CircleAreaIsPiRSquaredOfTheRadiusInMetres)
{
    const View view(0);
    const float sx = view.fit.scale.x;
    const float sy = view.fit.scale.y;
    // Centre anywhere, edge 0.3 of the range across: 3 m on a 10 m range.
    const float radius = measureCircleRadius(view.at(0.1, 0.5), view.at(0.4, 0.5), sx, sy);
    // The view is scaled differently across and up. The radius is brought to the vertical scale,
    // which is why the area below needs only sy to get back to 0.3 of the range.
    EXPECT_NEAR(radius, 0.3f * sy, 1e-5) << "kept in isotropic view units, as the painter draws it";
    EXPECT_NEAR(measureCircleArea(radius, 10.0, sy), static_cast<float>(M_PI * 9.0), 1e-3);
}

TEST(Measurements, LabelsNeedAUnitAndAFiniteValue)
{
    const DataProcessing::Units::Distance::Feet feet;
    const DataProcessing::Units::Area::SquareMetres squareMetres;
    struct Case
    {
        const char* prefix;
        float value;
        const DataProcessing::Units::AbstractUnit* unit;
        std::string expected;
    };
    // An empty label stands for nothing to show, which a missing unit and a value that is not
    // finite both give; zero is a proper value and is written. Values come in metres or square
    // metres and are converted by the unit: 10 m is 32.81 ft.
    for (const Case& c :
        {Case {"Distance: ", 3.25f, nullptr, ""}, Case {"Distance: ", 10.0f, &feet, "Distance: 32.81ft"},
            Case {"Area: ", 12.566f, &squareMetres, "Area: 12.57m^2"},
            Case {"Area: ", 0.0f, &squareMetres, "Area: 0.00m^2"},
            Case {"Area: ", std::numeric_limits<float>::quiet_NaN(), &squareMetres, ""},
            Case {"Area: ", std::numeric_limits<float>::infinity(), &squareMetres, ""}}) {
        EXPECT_EQ(makeMeasurementLabel(c.prefix, c.value, c.unit), c.expected);
    }
}

TEST(MeasuringTools, EachToolGoesIdleMeasuringFinishedAndBack)
{
    FanDisplay display; // never shown: the tools only set its cursor
    const View view(0);
    const float sx = view.fit.scale.x;
    const float sy = view.fit.scale.y;
    StraightLineMeasure line;
    RectangleAreaMeasure rectangle;
    CircleAreaFromCentreMeasure circle;
    // The calls follow the order of a real drag: start, move, stop. The three tools share one
    // display, so each must give the arrow cursor back before the next one starts.
    for (MeasuringToolBase* tool : std::initializer_list<MeasuringToolBase*> {&line, &rectangle, &circle}) {
        EXPECT_EQ(tool->getState(), MeasuringToolBase::Idle);
        tool->startMeasuring(display, view.at(0, 0.3));
        EXPECT_EQ(tool->getState(), MeasuringToolBase::Measuring);
        EXPECT_EQ(display.cursor().shape(), Qt::CrossCursor);
        EXPECT_FALSE(tool->hasMeasurement()) << "nothing measured before the drag moves";
        tool->takeMeasurement(view.at(0.2, 0.6), 10.0, sx, sy);
        EXPECT_TRUE(tool->hasMeasurement());
        tool->stopMeasuring(display);
        EXPECT_EQ(tool->getState(), MeasuringToolBase::Finished);
        EXPECT_EQ(display.cursor().shape(), Qt::ArrowCursor);
        const float kept = tool->getMeasurement();
        // The range doubles without a new drag, so the tool has to work from what it kept of the
        // old one. A length doubles and an area grows fourfold; asking only for more fits all
        // three tools.
        tool->updateMeasurement(20.0, sx, sy);
        EXPECT_GT(tool->getMeasurement(), kept) << "a longer range measures more at the same place";
        tool->reset();
        EXPECT_EQ(tool->getState(), MeasuringToolBase::Idle);
        EXPECT_EQ(tool->getMeasurement(), 0.0f);
        // A new drag starts from nothing.
        tool->startMeasuring(display, view.at(0, 0.3));
        EXPECT_EQ(tool->getMeasurement(), 0.0f);
        // Leaves the tool idle again, which the line tool needs for the further drag after the
        // loop.
        tool->reset();
    }
    // A measurement that came out as not a number still counts as one: it is not reset as a plain click would be.
    line.startMeasuring(display, view.at(0, 0.3));
    // Both ends have fan x 0, so the drag has no width, and dividing that by a horizontal scale of
    // 0 gives 0 / 0.
    line.takeMeasurement(view.at(0, 0.5), 10.0, 0.0f, sy);
    EXPECT_TRUE(std::isnan(line.getMeasurement()));
    EXPECT_TRUE(line.hasMeasurement());
}
