#pragma once

#include <QPoint>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>

// Sliders that a form made, seen as the operator sees them.
namespace CorvaneNerith::TalvexLumora::SliderTesting {

// Where the slider's style draws a handle standing at the value, in the slider's coordinates.
inline QPoint handleCentre(const QSlider& slider, int value)
{
    QStyleOptionSlider option;
    option.initFrom(&slider);
    option.orientation = slider.orientation();
    option.minimum = slider.minimum();
    option.maximum = slider.maximum();
    option.sliderPosition = value;
    option.sliderValue = value;
    option.subControls = QStyle::SC_All;
    return slider.style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, &slider).center();
}

} // namespace CorvaneNerith::TalvexLumora::SliderTesting
