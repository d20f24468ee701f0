/*
 * Works out where a label's backing goes and what colour it has. The text's corner offsets in
 * pixels are reduced to a bounding box, padded, converted to view units and moved to the anchor.
 */
#include "talvex-visualisation/Measuring/LabelBacking.h"

#include "talvex-visualisation/Geometry/TextBox.h"

#include <algorithm>

namespace CorvaneNerith::Talvex::Visualisation::Measuring {

QRectF getLabelBacking(const QPointF& anchor, const QSizeF& textSize, std::uint8_t alignment, const QSize& viewSize)
{
    // Also keeps the divisions by width and height below from dividing by zero.
    if (viewSize.isEmpty()) {
        return {};
    }
    double left = 0.0;
    double right = 0.0;
    double bottom = 0.0;
    double top = 0.0;
    bool first = true;
    for (const QPointF& corner : Geometry::getTextBoxCorners(textSize, alignment, 0.0f)) {
        // The first corner seeds the extremes; starting from 0 would stretch the box to the anchor
        // even when the text lies wholly beside it.
        left = first ? corner.x() : std::min(left, corner.x());
        right = first ? corner.x() : std::max(right, corner.x());
        bottom = first ? corner.y() : std::min(bottom, corner.y());
        top = first ? corner.y() : std::max(top, corner.y());
        first = false;
    }
    const double padding = LabelBackingPadding;
    // A view is 2 units across, so at 400 pixels wide one pixel is 0.005 and the padding 0.015.
    const double toViewX = 2.0 / viewSize.width();
    const double toViewY = 2.0 / viewSize.height();
    // View y grows upwards: the rectangle runs from the bottom edge to the top edge.
    return QRectF(QPointF(anchor.x() + (left - padding) * toViewX, anchor.y() + (bottom - padding) * toViewY),
        QPointF(anchor.x() + (right + padding) * toViewX, anchor.y() + (top + padding) * toViewY));
}

QColor getLabelBackingColour(const QColor& textColour)
{
    constexpr int Opacity = 176;
    return textColour.lightness() >= 128 ? QColor(0, 0, 0, Opacity) : QColor(255, 255, 255, Opacity);
}

} // namespace CorvaneNerith::Talvex::Visualisation::Measuring
