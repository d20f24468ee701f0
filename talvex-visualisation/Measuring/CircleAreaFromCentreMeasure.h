#pragma once

#include "talvex-visualisation/Measuring/MeasuringToolBase.h"

namespace CorvaneNerith::Talvex::Visualisation {

// Measures the area of the circle around the start through the end; label "Area: " at the centre, a red circle.
class CircleAreaFromCentreMeasure : public MeasuringToolBase
{
public:
    void updateMeasurement(double range, float sx, float sy) override;
    void displayMeasurement(GUI::Widgets::Bases::OpenGLWidgetPainter& painter) override;
    void reset() override;

    // In isotropic view units (y units), as the painter draws it.
    float getRadius() const { return radius; }

private:
    float radius = 0.0f;
};

} // namespace CorvaneNerith::Talvex::Visualisation
