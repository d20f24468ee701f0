/*
 * Builds the texts, anchors and rotations of the range labels along both edges of the fan. Whether
 * an edge's labels must be turned over is settled once, before the loop, so the five on one edge
 * read the same way. Anchors and angles leave the display rotation out, as the projection adds it
 * later; here it decides the turning over alone.
 */
#include "talvex-visualisation/Geometry/RangeLabels.h"

#include "core/Units/AbstractUnit.h"

#include <QString>
#include <cmath>

namespace CorvaneNerith::Talvex::Visualisation::Geometry {

namespace {

constexpr std::uint8_t StartsAtAnchor = 16;
constexpr std::uint8_t EndsAtAnchor = 18;

bool pointsDownwards(float edgeDirection)
{
    return edgeDirection > 90.0f && edgeDirection < 270.0f;
}

} // namespace

std::vector<RangeLabelParams> makeRangeLabels(
    const FanShape& shape, double range, const DataProcessing::Units::AbstractUnit* unit, float rotation)
{
    std::vector<RangeLabelParams> labels;
    if (unit == nullptr) {
        return labels;
    }
    const float start = static_cast<float>(shape.startAngle);
    // The anchors use the exact aperture about +y, not the truncated start angle: an aperture of
    // 131 puts this edge at 24.5 degrees although the start is 24.
    const float rightAngle = (90.0f - shape.aperture / 2.0f) * DegreesToRadians;
    const float leftAngle = (90.0f + shape.aperture / 2.0f) * DegreesToRadians;
    // The text runs at right angles to the edge: with the default shape the left edge lies at 155
    // degrees and its text at 65. A rotation of 20 makes that 85, still upright; 30 makes it 95
    // and turns the label over.
    const int leftEdge = static_cast<int>(start - 90.0f + shape.aperture);
    const bool rightDown = pointsDownwards((start - 90.0f) + rotation);
    const bool leftDown = pointsDownwards(static_cast<float>(leftEdge) + rotation);
    const std::string symbol = unit->getAsciiSymbol();

    labels.reserve(10);
    for (int k = 1; k <= 5; ++k) {
        const float metres = static_cast<float>(k) * static_cast<float>(range) / 5.0f;
        // QString::number writes a decimal point whatever the locale.
        const std::string value = QString::number(unit->fromSI(metres), 'f', 1).toStdString() + symbol;
        const float radius = static_cast<float>(k) / 5.0f;

        RangeLabelParams right;
        right.x = radius * std::cos(rightAngle);
        right.y = radius * std::sin(rightAngle);
        if (rightDown) {
            // Half a turn would swing the text into the fan, so the anchored end changes with it
            // and the space moves to the side that touches the edge. Rotation, text and alignment
            // must change together.
            right.rotation = shape.startAngle - 270;
            right.text = value + " ";
            right.alignment = EndsAtAnchor;
        } else {
            right.rotation = shape.startAngle - 90;
            right.text = " " + value;
            right.alignment = StartsAtAnchor;
        }

        RangeLabelParams left;
        left.x = radius * std::cos(leftAngle);
        left.y = radius * std::sin(leftAngle);
        if (leftDown) {
            left.rotation = leftEdge - 180;
            left.text = " " + value;
            left.alignment = StartsAtAnchor;
        } else {
            left.rotation = leftEdge;
            left.text = value + " ";
            left.alignment = EndsAtAnchor;
        }
        labels.push_back(std::move(right));
        labels.push_back(std::move(left));
    }
    return labels;
}

} // namespace CorvaneNerith::Talvex::Visualisation::Geometry
