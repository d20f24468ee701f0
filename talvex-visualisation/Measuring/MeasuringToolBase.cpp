#include "talvex-visualisation/Measuring/MeasuringToolBase.h"

#include "gui/Widgets/Bases/OpenGLWidgetPainter.h"
#include "talvex-visualisation/FanDisplay.h"
#include "talvex-visualisation/Measuring/Measurements.h"

namespace CorvaneNerith::Talvex::Visualisation {

void MeasuringToolBase::startMeasuring(FanDisplay& display, const QPointF& point)
{
    reset();
    state = Measuring;
    display.setCursor(Qt::CrossCursor);
    start = point;
    end = point;
}

void MeasuringToolBase::takeMeasurement(const QPointF& point, double range, float sx, float sy)
{
    end = point;
    updateMeasurement(range, sx, sy);
}

void MeasuringToolBase::stopMeasuring(FanDisplay& display)
{
    state = Finished;
    display.setCursor(Qt::ArrowCursor);
}

bool MeasuringToolBase::hasMeasurement() const
{
    return measurement != 0.0f;
}

void MeasuringToolBase::reset()
{
    state = Idle;
    measurement = 0.0f;
}

bool MeasuringToolBase::drawLabel(GUI::Widgets::Bases::OpenGLWidgetPainter& painter, const char* prefix,
    const QPointF& anchor, std::uint8_t alignment) const
{
    const std::string label = Measuring::makeMeasurementLabel(prefix, measurement, unit);
    if (label.empty()) {
        return false;
    }
    painter.drawText(static_cast<float>(anchor.x()), static_cast<float>(anchor.y()), 0, label, alignment, true);
    return true;
}

} // namespace CorvaneNerith::Talvex::Visualisation
