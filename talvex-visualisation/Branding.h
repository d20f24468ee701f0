#pragma once

#include "talvex-visualisation/TalvexVisualisationExport.h"

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QSize>
#include <array>

// The maker's and the product family's logos as they are stamped on pictures of the sonar image: on the fan display
// while branding is on (and so on every frame of an exported video) and on still images. One look for both: the same
// artwork, size and corners.
namespace CorvaneNerith::Talvex::Visualisation::Branding {

// Recoloured logos on a transparent ground; a logo whose artwork cannot be drawn is a null image.
struct Logos
{
    QImage maker;
    QImage product;
};

// colours: the maker logo's first glyph and word, its second glyph and word, the product logo. Each logo is a
// twelfth of the picture's height tall (in whole pixels), as wide as its artwork's proportions make it (truncated),
// drawn at the screen's device-pixel ratio so that it stays sharp. GUI thread: the artwork is drawn by widgets.
CN_TALVEX_VISUALISATION_EXPORT Logos renderLogos(const std::array<QColor, 3>& colours, int pictureHeight);

// The logo's size in the picture's own pixels, whatever the device-pixel ratio it was drawn at.
CN_TALVEX_VISUALISATION_EXPORT QSizeF sizeOf(const QImage& logo);

// Where the logos go in a picture of that size (the picture's own pixels): the maker logo with its top-left corner
// 2.5 % of the width and height in from the picture's top-left corner, the product logo with its top-right corner as
// far in from the top-right corner. The maker logo's place first.
CN_TALVEX_VISUALISATION_EXPORT std::array<QRectF, 2> cornerPlaces(const QSize& picture, const Logos& logos);

} // namespace CorvaneNerith::Talvex::Visualisation::Branding
