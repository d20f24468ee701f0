#pragma once

#include "app/Overlays/AdditionalDisplayWidget.h"

#include <memory>

class Ui_CoordinateDisplay;

namespace CorvaneNerith::TalvexLumora {

// The mouse-position overlay: where the pointer is over the fan, across (x) and along (y), as slant range (r) and
// bearing (θ). Distances arrive in metres and are shown in the operator's distance unit at each update; the bearing
// is always in degrees. GUI thread only.
class CoordinateDisplay : public AdditionalDisplayWidget
{
    Q_OBJECT

public:
    CoordinateDisplay();
    ~CoordinateDisplay() override;

    void setCartesian(double x, double y);
    void setPolar(double r, double theta);

private:
    std::unique_ptr<Ui_CoordinateDisplay> ui;
};

} // namespace CorvaneNerith::TalvexLumora
