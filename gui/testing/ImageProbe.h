/*
 * Scans rendered images for regions and colours so that a painted result can be compared with what
 * was expected. The bounds scan visits each pixel.
 */
#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <functional>

namespace CorvaneNerith::GUI::Testing {

// The smallest rectangle holding every pixel that passes the test; null when none does.
inline QRect boundsOf(const QImage& image, const std::function<bool(const QColor&)>& matches)
{
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (matches(image.pixelColor(x, y))) {
                // A null rectangle united with another gives the other, so the first match starts
                // the bounds.
                bounds = bounds.united(QRect(x, y, 1, 1));
            }
        }
    }
    return bounds;
}

inline QRect opaqueBounds(const QImage& image)
{
    return boundsOf(image, [](const QColor& colour) { return colour.alpha() > 0; });
}

// The tolerance is inclusive and applies per channel, alpha included: 100 accepts 98 to 102 by
// default.
inline bool isColour(const QColor& colour, const QColor& expected, int tolerance = 2)
{
    return std::abs(colour.red() - expected.red()) <= tolerance
        && std::abs(colour.green() - expected.green()) <= tolerance
        && std::abs(colour.blue() - expected.blue()) <= tolerance
        && std::abs(colour.alpha() - expected.alpha()) <= tolerance;
}

} // namespace CorvaneNerith::GUI::Testing
