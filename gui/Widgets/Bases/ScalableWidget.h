#pragma once

#include "gui/GuiExport.h"

#include <memory>

class QWidget;

namespace CorvaneNerith::GUI::Widgets::Bases {

// Mix-in that sizes a widget as a multiple of the interface base size. Setters only store; the widget calls
// applyScaling when it wants the size applied (the SVG button on every resize).
class CN_GUI_EXPORT ScalableWidget
{
public:
    enum ScalingMode : int
    {
        NoScaling = 0, // size left to the widget and its layout
        FixedScaling = 1, // fixed width or height = factor × base size
        MinimumScaling = 2, // minimum width or height = factor × base size
    };

    explicit ScalableWidget(QWidget* target);
    ~ScalableWidget();
    ScalableWidget(const ScalableWidget&) = delete;
    ScalableWidget& operator=(const ScalableWidget&) = delete;

    void setScalingMode(ScalingMode mode);
    void setHorizontalScalingMode(ScalingMode mode);
    void setVerticalScalingMode(ScalingMode mode);
    ScalingMode getHorizontalScalingMode() const;
    ScalingMode getVerticalScalingMode() const;

    void setHorizontalScaling(float factor);
    void setVerticalScaling(float factor);
    float getHorizontalScaling() const;
    float getVerticalScaling() const;

    // Pixels; -1 for an unknown mode, or for mode NoScaling without a target.
    float getScaledWidth() const;
    float getScaledHeight() const;

    void applyScaling();

private:
    class ScalableWidgetPrivate;
    std::unique_ptr<ScalableWidgetPrivate> d;
};

} // namespace CorvaneNerith::GUI::Widgets::Bases
