/*
 * Shows each incoming set of conditions as three texts and feeds the pressure to a depth reference
 * that lasts from one update to the next. clearReadings has to come between two sources, or the
 * second one's depths would be measured from the first one's zero.
 */
#include "app/Overlays/EnvironmentalConditionsDisplay.h"

#include "app/Application/LumoraApplication.h"
#include "app/Overlays/OverlayTexts.h"
#include "ui_EnvironmentalConditionsDisplay.h"

#include <cmath>

namespace CorvaneNerith::TalvexLumora {

EnvironmentalConditionsDisplay::EnvironmentalConditionsDisplay(QWidget* parent)
    : AdditionalDisplayWidget(parent)
    , ui(std::make_unique<Ui_EnvironmentalConditionsDisplay>())
{
    ui->setupUi(this);
    keepFormTexts();
}

EnvironmentalConditionsDisplay::~EnvironmentalConditionsDisplay() = default;

void EnvironmentalConditionsDisplay::updateEnvironmentalConditions(Talvex::EnvironmentalConditions conditions)
{
    const LumoraApplication& application = *LumoraApplication::instance();
    ui->pressure->setText(OverlayTexts::pressure(conditions.pressure, *application.getPressureUnit()));
    // This call can move the zero, so it belongs here once per reading and not in code that merely
    // redraws.
    const std::optional<double> depth = depthReference.depthOf(conditions);
    // No depth is passed on as NaN, so the formatter handles the missing value.
    ui->depth->setText(OverlayTexts::depth(depth.value_or(std::nan("")), *application.getDistanceUnit()));
    ui->temperature->setText(OverlayTexts::temperature(conditions.temperature, *application.getTemperatureUnit()));
}

void EnvironmentalConditionsDisplay::clearReadings()
{
    AdditionalDisplayWidget::clearReadings();
    depthReference.reset();
}

} // namespace CorvaneNerith::TalvexLumora
