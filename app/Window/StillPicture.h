#pragma once

#include "talvex-visualisation/Branding.h"

#include <QImage>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <array>
#include <vector>

class QWidget;

namespace CorvaneNerith::Talvex::Visualisation {
class FanDisplay;
}

// Still images of the fan display: what the operator sees on it, stamped with the logos where they hide nothing.
namespace CorvaneNerith::TalvexLumora::StillPicture {

struct Composition
{
    // At the screen's device pixels, its device-pixel ratio set, so that it is painted on in the display's pixels.
    QImage picture;
    // Where the widgets drawn over the sonar image are, in the display's pixels.
    std::vector<QRect> floating;
};

// The fan display's picture with every widget shown over it drawn as the window draws it: its own children (overlay
// displays, pop-outs) in their stacking order, then the widgets of `alsoOver`, which stand over it from elsewhere in
// the window (hidden ones are left out). Each is drawn whole with its values, in its mask, at the opacity it has now.
// GUI thread.
Composition compose(Talvex::Visualisation::FanDisplay& display, const std::vector<QWidget*>& alsoOver);

// Where the logos go on a picture of that size (its own pixels): at their corners as on the fan display and in
// exported videos, unless that covers something to keep clear; then each goes to the nearest place inside the
// picture, as far in from its edges as the corners are, that covers neither it nor the other logo (or, when none is
// free, the place that covers least). The maker logo's place first.
std::array<QRectF, 2> logoPlaces(
    const QSize& picture, const Talvex::Visualisation::Branding::Logos& logos, const std::vector<QRect>& keepClear);

// Draws the logos whole into their places.
void stampLogos(
    QImage& picture, const Talvex::Visualisation::Branding::Logos& logos, const std::array<QRectF, 2>& places);

} // namespace CorvaneNerith::TalvexLumora::StillPicture
