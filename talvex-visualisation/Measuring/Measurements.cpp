/*
 * Converts distances between view points into metres and square metres, and formats the result as
 * a label. Each measurement first makes x comparable with y through sy / sx, then scales by range
 * / sy; the circle does this in two calls, radius first, so that the radius can also be drawn.
 */
#include "talvex-visualisation/Measuring/Measurements.h"

#include "core/Units/AbstractUnit.h"
#include "maths/GeometryFunctions.h"

#include <QString>
#include <cmath>

namespace CorvaneNerith::Talvex::Visualisation::Measuring {

namespace Maths = CorvaneNerith::Maths::Geometry;

namespace {

double isotropicDistance(const QPointF& start, const QPointF& end, float sx, float sy)
{
    // With sx 0.5 and sy 1, k is 2, so an x difference of 0.3 counts as 0.6 in y units. Both
    // scales must be non-zero.
    const double k = static_cast<double>(sy) / static_cast<double>(sx);
    return Maths::distanceBetween({k * start.x(), start.y()}, {k * end.x(), end.y()});
}

} // namespace

float measureStraightLine(const QPointF& start, const QPointF& end, double range, float sx, float sy)
{
    return static_cast<float>(range / sy * isotropicDistance(start, end, sx, sy));
}

float measureRectangle(const QPointF& start, const QPointF& end, double range, float sx, float sy)
{
    const double k = static_cast<double>(sy) / static_cast<double>(sx);
    const double height = std::abs(end.y() - start.y());
    const double width = k * std::abs(end.x() - start.x());
    // Each side is converted on its own: at range 50 and sy 0.5 a unit is 100 m, so 0.4 by 0.2
    // gives 40 × 20 = 800 square metres.
    return static_cast<float>(height * range / sy) * static_cast<float>(range / sy * width);
}

float measureCircleRadius(const QPointF& start, const QPointF& end, float sx, float sy)
{
    return static_cast<float>(isotropicDistance(start, end, sx, sy));
}

float measureCircleArea(float radius, double range, float sy)
{
    // The radius becomes metres before it is squared; scaling the area afterwards would need the
    // factor squared.
    return static_cast<float>(Maths::areaOfCirle(range / sy * radius));
}

std::string makeMeasurementLabel(const char* prefix, float value, const DataProcessing::Units::AbstractUnit* unit)
{
    if (unit == nullptr || !std::isfinite(value)) {
        return {};
    }
    const double shown = unit->fromSI(value);
    // A finite SI value does not by itself guarantee a finite converted one, so the result is
    // checked too.
    if (!std::isfinite(shown)) {
        return {};
    }
    // QString::number writes a decimal point whatever the locale.
    return prefix + QString::number(shown, 'f', 2).toStdString() + unit->getAsciiSymbol();
}

} // namespace CorvaneNerith::Talvex::Visualisation::Measuring
