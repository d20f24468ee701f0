#pragma once

#include "app/Overlays/AdditionalDisplayWidget.h"

#include <memory>
#include <string>

class Ui_SonarDetailsDisplay;

namespace CorvaneNerith::TalvexLumora {

// The sonar-details overlay: model, serial number, address and mask of the connected sonar, or of the sonar that
// recorded the open log file (which knows no address: those rows are then blank). The texts come from the sonar or
// the file and are shown as plain Latin-1 text, never interpreted. GUI thread only.
class SonarDetailsDisplay : public AdditionalDisplayWidget
{
    Q_OBJECT

public:
    SonarDetailsDisplay();
    ~SonarDetailsDisplay() override;

    void setModelName(const std::string& modelName);
    void setSerialNumber(const std::string& serialNumber);
    void setIP(const std::string& ipAddress);
    void setSubnetMask(const std::string& subnetMask);

private:
    std::unique_ptr<Ui_SonarDetailsDisplay> ui;
};

} // namespace CorvaneNerith::TalvexLumora
