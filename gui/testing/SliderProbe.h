#pragma once

#include <QPoint>
#include <QStyle>
#include <QStyleOptionSlider>

namespace CorvaneNerith::GUI::Testing {

// A slider of the given kind that can tell where its style draws the handle for a value.
template <typename Slider> class SliderProbe : public Slider
{
public:
    using Slider::Slider;

    QPoint handleCentre(int value) const
    {
        QStyleOptionSlider option;
        this->initStyleOption(&option);
        option.sliderPosition = value;
        option.sliderValue = value;
        return this->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this).center();
    }
};

} // namespace CorvaneNerith::GUI::Testing
