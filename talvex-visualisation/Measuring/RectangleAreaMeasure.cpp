/*
 * Measures and outlines the rectangle spanned by a drag, reading both corners from the base so
 * that the area and the outline use the same points.
 */
#include "talvex-visualisation/Measuring/RectangleAreaMeasure.h"

#include "gui/Widgets/Bases/OpenGLWidgetPainter.h"
#include "talvex-visualisation/Measuring/Measurements.h"

namespace CorvaneNerith::Talvex::Visualisation {

void RectangleAreaMeasure::updateMeasurement(double range, float sx, float sy)
{
    setMeasurement(Measuring::measureRectangle(getStartPoint(), getEndPoint(), range, sx, sy));
}

void RectangleAreaMeasure::displayMeasurement(GUI::Widgets::Bases::OpenGLWidgetPainter& painter)
{
    const QPointF start = getStartPoint();
    const QPointF end = getEndPoint();
    // Corners (-0.2, 0.1) and (0.4, 0.5) put the label at (0.1, 0.3), whichever was dragged first.
    if (!drawLabel(painter, "Area: ", (start + end) * 0.5, 20)) {
        return;
    }
    const auto x0 = static_cast<float>(start.x());
    const auto y0 = static_cast<float>(start.y());
    const auto x1 = static_cast<float>(end.x());
    const auto y1 = static_cast<float>(end.y());
    // The first corner is repeated at the end so that the outline closes.
    painter.drawLines({x0, y0, x0, y1, x1, y1, x1, y0, x0, y0}, 2, QColor("red"), true, true, false);
}

} // namespace CorvaneNerith::Talvex::Visualisation
