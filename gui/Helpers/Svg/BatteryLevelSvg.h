#pragma once

#include "gui/GuiExport.h"
#include "gui/Helpers/Svg/StatefulSvg.h"

namespace CorvaneNerith::GUI::Helpers::Svg {

// A battery icon with five charge parts, a question mark for an undetermined level and an optional cross for
// an empty battery.
class CN_GUI_EXPORT BatteryLevelSvg : public StatefulSvg
{
public:
    enum BatteryLevel : int
    {
        Undetermined = -1,
        Empty = 0,
        Low = 1,
        Half = 2,
        High = 3,
        Full = 4,
    };

    explicit BatteryLevelSvg(Widgets::Bases::SvgWidget* widget);
    ~BatteryLevelSvg() override;
    BatteryLevelSvg(BatteryLevelSvg&& other) noexcept;
    BatteryLevelSvg& operator=(BatteryLevelSvg&& other) noexcept;

    void setBatteryLevel(BatteryLevel level);
    void setCurrentState(int state) override;
    BatteryLevel getBatteryLevel() const;
    QColor getBatteryLevelColour(BatteryLevel level) const;
    void setBatteryLevelColour(BatteryLevel level, const QColor& colour);

    void setEmptyCrossEnabled(bool enabled);
    bool isEmptyCrossEnabled() const;

private:
    class BatteryLevelSvgPrivate;
    std::unique_ptr<BatteryLevelSvgPrivate> d;
};

} // namespace CorvaneNerith::GUI::Helpers::Svg
