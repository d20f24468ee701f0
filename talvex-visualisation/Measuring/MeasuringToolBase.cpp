/*
 * Carries the state, points and result that the measuring tools share, and draws their label. A
 * drag runs through startMeasuring, takeMeasurement for each new point and stopMeasuring; the
 * tool's own updateMeasurement stores the result, and its displayMeasurement calls drawLabel
 * before drawing a shape. The unit and label style are set separately and outlast a reset.
 */
#include "talvex-visualisation/Measuring/MeasuringToolBase.h"

#include "gui/Widgets/Bases/OpenGLWidgetPainter.h"
#include "talvex-visualisation/FanDisplay.h"
#include "talvex-visualisation/Measuring/LabelBacking.h"
#include "talvex-visualisation/Measuring/Measurements.h"

#include <QFontMetricsF>
#include <QImage>

namespace CorvaneNerith::Talvex::Visualisation {

void MeasuringToolBase::startMeasuring(FanDisplay& display, const QPointF& point)
{
    // Must come before the state is set, since reset puts it back to Idle. It is virtual, so a
    // tool's own fields are cleared as well.
    reset();
    state = Measuring;
    display.setCursor(Qt::CrossCursor);
    start = point;
    end = point;
}

void MeasuringToolBase::takeMeasurement(const QPointF& point, double range, float sx, float sy)
{
    // The end is stored first because updateMeasurement reads it back through getEndPoint.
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
    // The points keep their old values; only the state and the zero result say that there is
    // nothing to show.
    measurement = 0.0f;
}

bool MeasuringToolBase::drawLabel(GUI::Widgets::Bases::OpenGLWidgetPainter& painter, const char* prefix,
    const QPointF& anchor, std::uint8_t alignment) const
{
    const std::string label = Measuring::makeMeasurementLabel(prefix, measurement, unit);
    if (label.empty()) {
        return false;
    }
    // The box is sized with labelFont while the painter writes in its own current font, so the
    // backing fits only while setLabelStyle is kept in step with the painter.
    const QFontMetricsF metrics(labelFont);
    const QSizeF textSize(metrics.horizontalAdvance(QString::fromStdString(label)), metrics.height());
    const QRectF backing = Measuring::getLabelBacking(anchor, textSize, alignment, labelViewSize);
    if (!backing.isEmpty()) {
        // One pixel is enough, as a uniform colour can be stretched over the whole box.
        QImage colour(1, 1, QImage::Format_ARGB32);
        colour.fill(Measuring::getLabelBackingColour(labelColour));
        // Streamed rather than cached: a cached image keeps the place of its first draw, and the label moves.
        const auto cacheMode = painter.getImageCacheMode();
        painter.setImageCacheMode(GUI::Widgets::Bases::OpenGLWidgetPainter::NoCache);
        // In QRectF bottom() is the larger y, which is the upper edge here because view y grows
        // upwards.
        painter.drawImage(static_cast<float>(backing.left()), static_cast<float>(backing.bottom()),
            static_cast<float>(backing.width()), static_cast<float>(backing.height()), colour, true);
        painter.setImageCacheMode(cacheMode);
    }
    // Drawn after the backing so that the text lies on top of it.
    painter.drawText(static_cast<float>(anchor.x()), static_cast<float>(anchor.y()), 0, label, alignment, true);
    return true;
}

void MeasuringToolBase::setLabelStyle(const QFont& font, const QColor& textColour, const QSize& viewSize)
{
    labelFont = font;
    labelColour = textColour;
    labelViewSize = viewSize;
}

} // namespace CorvaneNerith::Talvex::Visualisation
