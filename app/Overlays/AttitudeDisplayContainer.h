#pragma once

#include "app/Overlays/AdditionalDisplayWidget.h"

#include <QPointer>

class QFrame;

namespace CorvaneNerith::TalvexLumora {

// The round frame (260 × 260, masked to a circle of diameter 250) that holds the attitude indicator over the fan
// display. The manager puts the indicator into its layout and shows or hides the frame directly, without a fade.
// While no attitude is available (none yet, a sonar without an AHRS, a ping that carries none) the indicator gives way
// to "Attitude: -" on the backing every overlay display shows its values on, in the middle of the circle, so that no
// level horizon passes for a measurement.
class AttitudeDisplayContainer : public AdditionalDisplayWidget
{
public:
    static constexpr int side = 260;

    AttitudeDisplayContainer();

    // Shows the indicator, or "-" in its place.
    void setAttitudeAvailable(bool available);
    // No attitude available.
    void clearReadings() override;

private:
    QPointer<QFrame> notAvailable;
};

} // namespace CorvaneNerith::TalvexLumora
