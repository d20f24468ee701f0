#pragma once

#include "app/Overlays/AdditionalDisplayWidget.h"

namespace CorvaneNerith::TalvexLumora {

// The round frame (260 × 260, masked to a circle of diameter 250) that holds the attitude indicator over the fan
// display. The manager puts the indicator into its layout and shows or hides the frame directly, without a fade.
class AttitudeDisplayContainer : public AdditionalDisplayWidget
{
public:
    static constexpr int side = 260;

    AttitudeDisplayContainer();
};

} // namespace CorvaneNerith::TalvexLumora
