#pragma once

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QSize>
#include <cstdint>

namespace CorvaneNerith::DataProcessing::Units {
class AbstractUnit;
}

namespace CorvaneNerith::GUI::Widgets::Bases {
class OpenGLWidgetPainter;
}

namespace CorvaneNerith::Talvex::Visualisation {

class FanDisplay;

// A measuring tool the operator drags on the fan: idle (nothing shown) → measuring (a drag in progress) → finished
// (the result stays shown) → idle. Its points are in view coordinates, not fan space, so a measurement stays where
// it was drawn on the screen when the fan is rotated, zoomed or moved. GUI thread only.
class MeasuringToolBase
{
public:
    enum State : std::int32_t
    {
        Idle = 0,
        Measuring = 1,
        Finished = 2,
    };

    MeasuringToolBase() = default;
    virtual ~MeasuringToolBase() = default;

    MeasuringToolBase(const MeasuringToolBase&) = delete;
    MeasuringToolBase& operator=(const MeasuringToolBase&) = delete;

    // Resets, starts a drag at the point and shows the crosshair on the display.
    virtual void startMeasuring(FanDisplay& display, const QPointF& start);
    // The drag reaches the point: measures from the start to it.
    virtual void takeMeasurement(const QPointF& end, double range, float sx, float sy);
    // Measures the points again for another range or scale.
    virtual void updateMeasurement(double range, float sx, float sy) = 0;
    // Draws the shape and its label in screen space, in the painter's current font; nothing for a value that is
    // not a finite number or before a unit is set.
    virtual void displayMeasurement(GUI::Widgets::Bases::OpenGLWidgetPainter& painter) = 0;
    // Ends the drag (the result stays) and gives the display the arrow again.
    virtual void stopMeasuring(FanDisplay& display);
    // Whether the result is not 0; a value that is not a number counts.
    virtual bool hasMeasurement() const;
    // Idle, and no result.
    virtual void reset();

    State getState() const { return state; }
    void setUnit(const DataProcessing::Units::AbstractUnit* newUnit) { unit = newUnit; }
    // The painter's current font and its colour, and the view's size in pixels, as the display draws: the label is
    // set off from the picture by a backing of the opposite colour. Without a view size the label has no backing.
    void setLabelStyle(const QFont& font, const QColor& textColour, const QSize& viewSize);

    // The result in SI units (metres or square metres), 0 when there is none.
    float getMeasurement() const { return measurement; }
    QPointF getStartPoint() const { return start; }
    QPointF getEndPoint() const { return end; }

protected:
    void setMeasurement(float value) { measurement = value; }
    // Draws the label (prefix, value in the unit, symbol) at the anchor in screen space, on its backing; false, with
    // nothing drawn, when there is nothing to show, so that the tool draws no shape either.
    bool drawLabel(GUI::Widgets::Bases::OpenGLWidgetPainter& painter, const char* prefix, const QPointF& anchor,
        std::uint8_t alignment) const;

private:
    State state = Idle;
    QPointF start;
    QPointF end;
    const DataProcessing::Units::AbstractUnit* unit = nullptr;
    float measurement = 0.0f;
    QFont labelFont;
    QColor labelColour;
    QSize labelViewSize;
};

} // namespace CorvaneNerith::Talvex::Visualisation
