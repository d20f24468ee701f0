#pragma once

#include <QPointF>
#include <string>

namespace CorvaneNerith::DataProcessing::Units {
class AbstractUnit;
}

// What the measuring tools compute, without OpenGL. Points are in view coordinates (-1 to +1 across the widget, y up);
// sx and sy are the view's x and y scale, so one view unit of y is range / sy metres and x is made isotropic by
// multiplying it by sy / sx. Results are SI (metres, square metres) in single precision.
namespace CorvaneNerith::Talvex::Visualisation::Measuring {

float measureStraightLine(const QPointF& start, const QPointF& end, double range, float sx, float sy);
// Always positive, whichever way the rectangle was dragged.
float measureRectangle(const QPointF& start, const QPointF& end, double range, float sx, float sy);
// The radius of the circle around start through end, in isotropic view units (what the painter draws).
float measureCircleRadius(const QPointF& start, const QPointF& end, float sx, float sy);
float measureCircleArea(float radius, double range, float sy);

// The prefix, the value in the unit with two decimals and the unit's ASCII symbol ("Distance: 3.25m"); empty when
// there is no unit yet or the value is not a finite number, so that nothing is drawn.
std::string makeMeasurementLabel(const char* prefix, float value, const DataProcessing::Units::AbstractUnit* unit);

} // namespace CorvaneNerith::Talvex::Visualisation::Measuring
