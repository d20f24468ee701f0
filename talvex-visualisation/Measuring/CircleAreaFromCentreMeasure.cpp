/*
 * Turns a drag into a circle's area, measuring the radius once in view units and using it both for
 * the area and for the circle drawn.
 */
#include "talvex-visualisation/Measuring/CircleAreaFromCentreMeasure.h"

#include "gui/Widgets/Bases/OpenGLWidgetPainter.h"
#include "talvex-visualisation/Measuring/Measurements.h"

namespace CorvaneNerith::Talvex::Visualisation {

void CircleAreaFromCentreMeasure::updateMeasurement(double range, float sx, float sy)
{
    radius = Measuring::measureCircleRadius(getStartPoint(), getEndPoint(), sx, sy);
    setMeasurement(Measuring::measureCircleArea(radius, range, sy));
}

void CircleAreaFromCentreMeasure::displayMeasurement(GUI::Widgets::Bases::OpenGLWidgetPainter& painter)
{
    if (!drawLabel(painter, "Area: ", getStartPoint(), 20)) {
        return;
    }
    painter.drawCircle(getStartPoint(), radius, 2, QColor("red"));
}

void CircleAreaFromCentreMeasure::reset()
{
    MeasuringToolBase::reset();
    // The base knows nothing of the radius, so without this getRadius would still give the last
    // circle.
    radius = 0.0f;
}

} // namespace CorvaneNerith::Talvex::Visualisation
