#pragma once

#include "app/Overlays/AdditionalDisplayWidget.h"

#include <QPointer>

class QLabel;

namespace CorvaneNerith::TalvexLumora {

// The round frame (260 × 260, masked to a circle of diameter 250) that holds the attitude indicator over the fan
// display. The manager puts the indicator into its layout and shows or hides the frame directly, without a fade.
// While no attitude is available the indicator gives way to "-", so that no level horizon passes for a measurement.
class AttitudeDisplayContainer : public AdditionalDisplayWidget
{
public:
    static constexpr int side = 260;

    AttitudeDisplayContainer();

    // Shows the indicator, or "-" in its place.
    void setAttitudeAvailable(bool available);

private:
    QPointer<QLabel> notAvailable;
};

} // namespace CorvaneNerith::TalvexLumora
