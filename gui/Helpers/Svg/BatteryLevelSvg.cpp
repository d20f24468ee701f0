/*
 * Maps a battery level to the numbered parts of the battery icon and to two extra marks, "unknown"
 * and "cross". The level and its colours live in the StatefulSvg base, while this class handles
 * the marks on top. Level changes go through setBatteryLevel(), including those made through the
 * base interface.
 */
#include "gui/Helpers/Svg/BatteryLevelSvg.h"

#include "gui/Widgets/Bases/SvgWidget.h"

namespace CorvaneNerith::GUI::Helpers::Svg {

class BatteryLevelSvg::BatteryLevelSvgPrivate
{
public:
    bool emptyCrossEnabled = false;
};

BatteryLevelSvg::BatteryLevelSvg(Widgets::Bases::SvgWidget* widget)
    : StatefulSvg(widget, QStringLiteral(":/corvane-icons/Device-Status/Battery.svg"), Empty, Full)
    , d(std::make_unique<BatteryLevelSvgPrivate>())
{
    // The colours come before the first setBatteryLevel(), which reads them.
    setStateColour(Empty, QColor(0xff, 0x00, 0x00));
    setStateColour(Low, QColor(0xff, 0xd8, 0x33));
    setStateColour(Half, QColor(0x00, 0xff, 0x00));
    setStateColour(High, QColor(0x00, 0xff, 0x00));
    setStateColour(Full, QColor(0x00, 0xff, 0x00));
    setBatteryLevel(Empty);
}

BatteryLevelSvg::~BatteryLevelSvg() = default;

// Moving leaves the source with a null d, so its cross setting must not be used until it is
// assigned to again.
BatteryLevelSvg::BatteryLevelSvg(BatteryLevelSvg&& other) noexcept = default;

BatteryLevelSvg& BatteryLevelSvg::operator=(BatteryLevelSvg&& other) noexcept = default;

void BatteryLevelSvg::setBatteryLevel(BatteryLevel level)
{
    // The qualified call is required: the virtual setCurrentState() leads back here and would
    // recurse without end.
    StatefulSvg::setCurrentState(level);
    Widgets::Bases::SvgWidget* widget = getSvgWidget();
    if (widget == nullptr) {
        return;
    }
    // Both marks are cleared first, so the one from the previous level cannot linger.
    widget->setOpacity(0.0f, "unknown");
    widget->setOpacity(0.0f, "cross");
    const QColor colour = getBatteryLevelColour(level);
    const auto show = [&](const char* id) {
        widget->setFillColour(colour, id);
        widget->setStrokeColour(colour, id);
        widget->setOpacity(1.0f, id);
    };
    if (level == Undetermined) {
        show("unknown");
    } else if (level == Empty && d->emptyCrossEnabled) {
        show("cross");
    }
}

void BatteryLevelSvg::setCurrentState(int state)
{
    setBatteryLevel(static_cast<BatteryLevel>(state));
}

BatteryLevelSvg::BatteryLevel BatteryLevelSvg::getBatteryLevel() const
{
    return static_cast<BatteryLevel>(getCurrentState());
}

QColor BatteryLevelSvg::getBatteryLevelColour(BatteryLevel level) const
{
    return getStateColour(level);
}

void BatteryLevelSvg::setBatteryLevelColour(BatteryLevel level, const QColor& colour)
{
    setStateColour(level, colour);
}

void BatteryLevelSvg::setEmptyCrossEnabled(bool enabled)
{
    d->emptyCrossEnabled = enabled;
    // Applies the current level again, so the cross appears or goes at once on an empty battery.
    setBatteryLevel(getBatteryLevel());
}

bool BatteryLevelSvg::isEmptyCrossEnabled() const
{
    return d->emptyCrossEnabled;
}

} // namespace CorvaneNerith::GUI::Helpers::Svg
