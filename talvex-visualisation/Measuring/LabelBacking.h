#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <cstdint>

// The backing behind a measurement's label: a translucent box a little larger than the text, in the colour opposite
// to the text's, so that the label reads on bright echoes and on dark water alike.
namespace CorvaneNerith::Talvex::Visualisation::Measuring {

// Pixels of backing around the text on every side.
constexpr float LabelBackingPadding = 3.0f;

// The box in view coordinates (-1 to +1, y up) for a text of that size (pixels) drawn at the anchor (view
// coordinates) with the painter's alignment bits, in a view of that size; empty for a view without area. As y grows
// upwards, y() is the box's lower edge and y() + height() its upper edge.
QRectF getLabelBacking(const QPointF& anchor, const QSizeF& textSize, std::uint8_t alignment, const QSize& viewSize);

// Dark for a light text, light for a dark one; translucent either way, so the picture still shows through.
QColor getLabelBackingColour(const QColor& textColour);

} // namespace CorvaneNerith::Talvex::Visualisation::Measuring
