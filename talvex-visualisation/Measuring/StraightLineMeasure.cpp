/*
 * Measures and draws the line between the two ends of a drag, with both points taken from the
 * base.
 */
#include "talvex-visualisation/Measuring/StraightLineMeasure.h"

#include "gui/Widgets/Bases/OpenGLWidgetPainter.h"
#include "talvex-visualisation/Measuring/Measurements.h"

namespace CorvaneNerith::Talvex::Visualisation {

void StraightLineMeasure::updateMeasurement(double range, float sx, float sy)
{
    // The stored points are measured afresh, so doubling the range alone doubles the result.
    setMeasurement(Measuring::measureStraightLine(getStartPoint(), getEndPoint(), range, sx, sy));
}

void StraightLineMeasure::displayMeasurement(GUI::Widgets::Bases::OpenGLWidgetPainter& painter)
{
    // Centred above the end point (bit 32 means nothing to the painter).
    if (!drawLabel(painter, "Distance: ", getEndPoint(), 36)) {
        return;
    }
    // A line of zero length still gets here once a unit is set, since 0 is a finite value.
    const QPointF start = getStartPoint();
    const QPointF end = getEndPoint();
    painter.drawLine(static_cast<float>(start.x()), static_cast<float>(start.y()), static_cast<float>(end.x()),
        static_cast<float>(end.y()), 2, QColor("red"), true);
}

} // namespace CorvaneNerith::Talvex::Visualisation
