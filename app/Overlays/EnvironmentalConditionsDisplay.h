#pragma once

#include "app/Overlays/AdditionalDisplayWidget.h"
#include "app/Overlays/DepthReference.h"
#include "talvex/EnvironmentalConditions.h"

#include <memory>

class Ui_EnvironmentalConditionsDisplay;

namespace CorvaneNerith::TalvexLumora {

// The environment overlay: the water pressure at the sonar, the depth worked out from it (DepthReference) and the
// water temperature, each in the operator's unit at each update. A reading that is not a number shows "-" and does
// not move the zero of the depth. GUI thread only.
class EnvironmentalConditionsDisplay : public AdditionalDisplayWidget
{
    Q_OBJECT

public:
    explicit EnvironmentalConditionsDisplay(QWidget* parent = nullptr);
    ~EnvironmentalConditionsDisplay() override;

    const DepthReference& getDepthReference() const { return depthReference; }

public slots:
    void updateEnvironmentalConditions(CorvaneNerith::Talvex::EnvironmentalConditions conditions);
    // Another sonar or log file begins: no reading shown, and its first reading is depth 0.
    void clearReadings() override;

private:
    std::unique_ptr<Ui_EnvironmentalConditionsDisplay> ui;
    DepthReference depthReference;
};

} // namespace CorvaneNerith::TalvexLumora
