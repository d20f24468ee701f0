#pragma once

#include "talvex-visualisation/Measuring/MeasuringToolBase.h"

namespace CorvaneNerith::Talvex::Visualisation {

// Measures the area of the rectangle with corners start and end, sides parallel to the screen; label "Area: " at its
// middle, a red outline.
class RectangleAreaMeasure : public MeasuringToolBase
{
public:
    void updateMeasurement(double range, float sx, float sy) override;
    void displayMeasurement(GUI::Widgets::Bases::OpenGLWidgetPainter& painter) override;
};

} // namespace CorvaneNerith::Talvex::Visualisation
