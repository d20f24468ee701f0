/*
 * Sets up a six-level signal icon on top of StatefulSvg, which holds the current state and the
 * colours. The methods here translate between the SignalStrength enum and the base's integer
 * states, so the level has no second copy that could get out of step.
 */
#include "gui/Helpers/Svg/SignalStrengthSvg.h"

namespace CorvaneNerith::GUI::Helpers::Svg {

SignalStrengthSvg::SignalStrengthSvg(Widgets::Bases::SvgWidget* widget)
    : StatefulSvg(widget, QStringLiteral(":/corvane-icons/Device-Status/SignalStrength.svg"), NoSignal, Excellent)
{
    const QColor red(0xff, 0x00, 0x00);
    const QColor yellow(0xff, 0xd8, 0x33);
    const QColor green(0x00, 0xff, 0x00);
    // Two neighbouring levels share a colour, so within a pair the colour alone does not tell them
    // apart.
    setStateColour(NoSignal, red);
    setStateColour(VeryWeak, red);
    setStateColour(Weak, yellow);
    setStateColour(Fair, yellow);
    setStateColour(Good, green);
    setStateColour(Excellent, green);
    // Comes last, so that the initial state is applied with its colour already set.
    setCurrentState(NoSignal);
}

SignalStrengthSvg::~SignalStrengthSvg() = default;

SignalStrengthSvg::SignalStrengthSvg(SignalStrengthSvg&& other) noexcept = default;

SignalStrengthSvg& SignalStrengthSvg::operator=(SignalStrengthSvg&& other) noexcept = default;

void SignalStrengthSvg::setSignalStrength(SignalStrength strength)
{
    setCurrentState(strength);
}

SignalStrengthSvg::SignalStrength SignalStrengthSvg::getSignalStrength() const
{
    return static_cast<SignalStrength>(getCurrentState());
}

QColor SignalStrengthSvg::getSignalStrengthColour(SignalStrength strength) const
{
    return getStateColour(strength);
}

void SignalStrengthSvg::setSignalStrengthColour(SignalStrength strength, const QColor& colour)
{
    setStateColour(strength, colour);
}

} // namespace CorvaneNerith::GUI::Helpers::Svg
