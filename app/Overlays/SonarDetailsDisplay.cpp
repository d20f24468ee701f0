/*
 * Shows the sonar's identity texts as labels. The constructor builds the form first because the
 * setters write through its label pointers; each setter decodes its bytes with fromDevice and
 * replaces one label, independently of the others.
 */
#include "app/Overlays/SonarDetailsDisplay.h"

#include "app/Overlays/OverlayTexts.h"
#include "ui_SonarDetailsDisplay.h"

namespace CorvaneNerith::TalvexLumora {

SonarDetailsDisplay::SonarDetailsDisplay()
    : AdditionalDisplayWidget(nullptr)
    , ui(std::make_unique<Ui_SonarDetailsDisplay>())
{
    ui->setupUi(this);
    keepFormTexts();
}

// Defined here, where Ui_SonarDetailsDisplay is complete, because unique_ptr cannot delete the
// type the header only declares.
SonarDetailsDisplay::~SonarDetailsDisplay() = default;

void SonarDetailsDisplay::setModelName(const std::string& modelName)
{
    ui->modelName->setText(OverlayTexts::fromDevice(modelName));
}

void SonarDetailsDisplay::setSerialNumber(const std::string& serialNumber)
{
    ui->serialNumber->setText(OverlayTexts::fromDevice(serialNumber));
}

void SonarDetailsDisplay::setIP(const std::string& ipAddress)
{
    ui->ipAddress->setText(OverlayTexts::fromDevice(ipAddress));
}

void SonarDetailsDisplay::setSubnetMask(const std::string& subnetMask)
{
    ui->subnetMask->setText(OverlayTexts::fromDevice(subnetMask));
}

} // namespace CorvaneNerith::TalvexLumora
