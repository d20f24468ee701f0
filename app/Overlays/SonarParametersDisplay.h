#pragma once

#include "app/Overlays/AdditionalDisplayWidget.h"
#include "talvex/TalvexImage.h"

#include <memory>

class Ui_SonarParametersDisplay;

namespace CorvaneNerith::TalvexLumora {

// The sonar-parameters overlay: range (in the operator's distance unit), gain and frequency of the image shown.
// Fed with every image (up to 40 a second): an update only changes label texts. GUI thread only.
class SonarParametersDisplay : public AdditionalDisplayWidget
{
    Q_OBJECT

public:
    SonarParametersDisplay();
    ~SonarParametersDisplay() override;

public slots:
    void updateValues(const CorvaneNerith::Talvex::TalvexImage& image);

private:
    std::unique_ptr<Ui_SonarParametersDisplay> ui;
};

} // namespace CorvaneNerith::TalvexLumora
