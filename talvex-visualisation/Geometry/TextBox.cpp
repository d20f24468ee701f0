/*
 * Places a text's box about its anchor in two steps: the alignment bits choose the left and bottom
 * sides of the upright box, then its corners are turned about the anchor, which stays at the
 * origin.
 */
#include "talvex-visualisation/Geometry/TextBox.h"

#include "talvex-visualisation/Geometry/FanGeometry.h"

#include <cmath>

namespace CorvaneNerith::Talvex::Visualisation::Geometry {

namespace {

constexpr std::uint8_t EndsAtAnchor = 2;
constexpr std::uint8_t CentredAcross = 4;
constexpr std::uint8_t HangsBelow = 8;
constexpr std::uint8_t CentredUpAndDown = 16;

} // namespace

std::array<QPointF, 4> getTextBoxCorners(const QSizeF& size, std::uint8_t alignment, float angle)
{
    const double w = size.width();
    const double h = size.height();
    double left = 0.0;
    // When both bits of an axis are set, the one tested first wins. A 40 by 10 box with alignment
    // 18 spans x from -40 to 0 and y from -5 to 5.
    if ((alignment & EndsAtAnchor) != 0) {
        left = -w;
    } else if ((alignment & CentredAcross) != 0) {
        left = -w / 2.0;
    }
    double bottom = 0.0;
    if ((alignment & CentredUpAndDown) != 0) {
        bottom = -h / 2.0;
    } else if ((alignment & HangsBelow) != 0) {
        bottom = -h;
    }
    const double a = static_cast<double>(angle * DegreesToRadians);
    const double c = std::cos(a);
    const double s = std::sin(a);
    auto turned = [&](double x, double y) { return QPointF(x * c - y * s, x * s + y * c); };
    // The corners go counter-clockwise from the bottom left of the unturned box.
    return {turned(left, bottom), turned(left + w, bottom), turned(left + w, bottom + h), turned(left, bottom + h)};
}

} // namespace CorvaneNerith::Talvex::Visualisation::Geometry
