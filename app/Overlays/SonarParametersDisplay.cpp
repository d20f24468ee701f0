/*
 * Shows the range, gain and frequency of one sonar image, replacing all three texts on each
 * update. The distance unit is fetched from the application every time rather than stored.
 */
#include "app/Overlays/SonarParametersDisplay.h"

#include "app/Application/LumoraApplication.h"
#include "app/Overlays/OverlayTexts.h"
#include "ui_SonarParametersDisplay.h"

namespace CorvaneNerith::TalvexLumora {

SonarParametersDisplay::SonarParametersDisplay()
    : AdditionalDisplayWidget(nullptr)
    , ui(std::make_unique<Ui_SonarParametersDisplay>())
{
    ui->setupUi(this);
    keepFormTexts();
}

// Needs the complete form type to delete it, which the header only forward-declares.
SonarParametersDisplay::~SonarParametersDisplay() = default;

void SonarParametersDisplay::updateValues(const Talvex::TalvexImage& image)
{
    ui->rangeValue->setText(
        OverlayTexts::distance(image.getRange(), *LumoraApplication::instance()->getDistanceUnit()));
    ui->gainValue->setText(OverlayTexts::gain(image.getGain()));
    ui->frequencyValue->setText(OverlayTexts::frequency(image.getFrequency()));
}

} // namespace CorvaneNerith::TalvexLumora
