#pragma once

#include "talvex-visualisation/Measuring/MeasuringToolBase.h"

namespace CorvaneNerith::Talvex::Visualisation {

// Measures the length of the line from the start to the end; label "Distance: " above the end, a red line.
class StraightLineMeasure : public MeasuringToolBase
{
public:
    void updateMeasurement(double range, float sx, float sy) override;
    void displayMeasurement(GUI::Widgets::Bases::OpenGLWidgetPainter& painter) override;
};

} // namespace CorvaneNerith::Talvex::Visualisation
