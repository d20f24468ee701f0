/*
 * Gives the int states of StatefulSvg names for signal levels, so that callers pass a level
 * instead of a bare number.
 */
#pragma once

#include "gui/GuiExport.h"
#include "gui/Helpers/Svg/StatefulSvg.h"

namespace CorvaneNerith::GUI::Helpers::Svg {

// A signal icon of six rising bars.
class CN_GUI_EXPORT SignalStrengthSvg : public StatefulSvg
{
public:
    // StatefulSvg lights the parts whose number is at most the state: Fair (3) covers "0_" to
    // "3_". Renumbering the values would change which parts light up.
    enum SignalStrength : int
    {
        NoSignal = 0,
        VeryWeak = 1,
        Weak = 2,
        Fair = 3,
        Good = 4,
        Excellent = 5,
    };

    explicit SignalStrengthSvg(Widgets::Bases::SvgWidget* widget);
    ~SignalStrengthSvg() override;
    SignalStrengthSvg(SignalStrengthSvg&& other) noexcept;
    SignalStrengthSvg& operator=(SignalStrengthSvg&& other) noexcept;

    void setSignalStrength(SignalStrength strength);
    SignalStrength getSignalStrength() const;
    QColor getSignalStrengthColour(SignalStrength strength) const;
    void setSignalStrengthColour(SignalStrength strength, const QColor& colour);
};

} // namespace CorvaneNerith::GUI::Helpers::Svg
