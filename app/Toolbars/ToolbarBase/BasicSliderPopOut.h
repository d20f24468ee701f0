#pragma once

#include "gui/Widgets/Containers/BasicPopOutWidget.h"

#include <functional>
#include <memory>
#include <string>

class Ui_BasicSliderPopOut;

namespace CorvaneNerith::GUI::Widgets::Buttons {
class PopOutWidgetButton;
}

namespace CorvaneNerith::TalvexLumora {

// A pop-out panel with a caption, a slider between minus and plus buttons, the value and a drag handle. The slider
// holds an integer position; the value shown and announced is the position times a multiplier, followed by a unit
// text, so the same positions can be shown in any unit. What one step (a step button or a keyboard shortcut) does is
// a replaceable action; by default it moves by the slider's page step. Used for the range, the gain and the display
// rotation. GUI thread only.
class BasicSliderPopOut : public GUI::Widgets::Containers::BasicPopOutWidget
{
    Q_OBJECT

public:
    enum StepDirection : int
    {
        Up = 0,
        Down = 1,
    };
    // The new slider position for one step from the given one; the slider clamps it into its limits.
    using StepAction = std::function<int(int position, StepDirection direction)>;

    // Opens to the right of the button. Without step buttons the step action still serves stepUp and stepDown.
    BasicSliderPopOut(GUI::Widgets::Buttons::PopOutWidgetButton* button, const std::string& label, int minimum,
        int maximum, int singleStep, int pageStep, const std::string& unit, float multiplier, bool showStepButtons,
        QWidget* parent = nullptr);
    ~BasicSliderPopOut() override;

    BasicSliderPopOut(const BasicSliderPopOut&) = delete;
    BasicSliderPopOut& operator=(const BasicSliderPopOut&) = delete;

    // The slider clamps its position into new limits; a position that moves announces itself.
    void setSliderMin(int minimum);
    void setSliderMax(int maximum);
    int getSliderMin() const;
    int getSliderMax() const;

    // The position nearest to value ÷ multiplier; the slider clamps it. A value that gives no finite position is
    // ignored.
    void setValue(float value);
    // Position × multiplier.
    float getValue() const;

    // The position itself, for callers whose positions mean something whatever the shown unit (the range panel's
    // tenths of a metre).
    void setSliderPosition(int position);
    int getSliderPosition() const;

    // Used from now on by values and texts; the text shown stays until the position next changes or it is
    // refreshed.
    void setMultiplier(float multiplier);
    void setUnit(const std::string& unit);
    // Writes the value text anew with the current multiplier and unit; announces nothing.
    void refreshValueText();
    // An empty action is refused (the current one stays), so a step always has an action.
    void setStepAction(StepAction action);

public slots:
    void stepUp();
    void stepDown();

signals:
    // After every position change: the shown value, then the same truncated toward zero.
    void valueChanged(double value);
    void valueChanged(int value);

private:
    void showPosition(int position);

    std::unique_ptr<Ui_BasicSliderPopOut> ui;
    std::string unit;
    float multiplier;
    StepAction stepAction;
};

} // namespace CorvaneNerith::TalvexLumora
