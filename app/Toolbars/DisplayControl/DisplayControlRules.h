#pragma once

#include <QPoint>
#include <QSize>
#include <optional>

// The arithmetic of the display-control pop-outs, kept apart from the widgets so that it is tested without a display.
namespace CorvaneNerith::TalvexLumora::DisplayControlRules {

// The fan display's palettes: six bands of the palette image (0-5), then the fire (6) and aqua (7) ramps.
constexpr int staticPaletteCount = 6;
constexpr int paletteCount = 8;
constexpr int firePalette = 6;
constexpr int aquaPalette = 7;
constexpr int minimumModifier = 0;
constexpr int maximumModifier = 255;

// The band (counted from 1, top band first) of a strip picture of the given size at a position in it: row y lies in
// band y / (height / bands) + 1, so when the height is not a multiple of the band count the last rows give band
// bands + 1. 0 (no band) outside the picture, and for a picture too short to give each band a row.
int getPaletteBand(QPoint position, QSize size, int bands = staticPaletteCount);

// The palette after or before this one in the cycle 0, 1, ... 7, 0; none for a value outside it.
std::optional<int> getNextPalette(int palette);
std::optional<int> getPreviousPalette(int palette);

// The de-speckle slider's position 0-7 as the filter kernel size 1, 3, ... 15.
int getDespeckleLevel(int position);
// The clamp slider's position 0-75 as the fraction cut off at each end, 0.000 to 0.075 (single precision).
float getClampLevel(int position);

} // namespace CorvaneNerith::TalvexLumora::DisplayControlRules
