#pragma once

#include "gui/GuiExport.h"

#include <QColor>

class QPaintDevice;

namespace CorvaneNerith::GUI::Tools {

// Stamps a recoloured logo on a transparent background into a corner of any paint device, 40 pixels from the
// two nearest edges, scaled to cover a square box.
class CN_GUI_EXPORT CaptureTools
{
public:
    // Callers pass plain integers: every int converts to a value of these types.
    enum Corner : int
    {
        TopLeft = 0,
        TopRight = 1,
        BottomLeft = 2,
        BottomRight = 3,
    };
    // The edge in pixels of the square box that the logo covers.
    enum Size : int
    {
        Small = 40,
        Medium = 80,
        Large = 120,
    };

    CaptureTools() = delete;

    // The first colour goes to the first glyph and word, the second to the second glyph and word.
    static void addCorvaneLogo(
        QPaintDevice& device, const QColor& first, const QColor& second, Corner corner, Size size);
    static void addTalvexLogo(QPaintDevice& device, const QColor& colour, Corner corner, Size size);
    static void addOndrelLogo(QPaintDevice& device, const QColor& colour, Corner corner, Size size);
};

} // namespace CorvaneNerith::GUI::Tools
