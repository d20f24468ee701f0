/*
 * Turns positions and slider steps into palette numbers, kernel sizes and clamp fractions with
 * stateless functions, and checks at compile time that the limits in the settings match the
 * constants used here.
 */
#include "app/Toolbars/DisplayControl/DisplayControlRules.h"

#include "app/Settings/SettingKeys.h"

#include <algorithm>

namespace CorvaneNerith::TalvexLumora::DisplayControlRules {

// The stored palette and modifiers are read within these limits.
static_assert(
    Settings::PaletteControl::palette.lowest == 0 && Settings::PaletteControl::palette.highest == paletteCount - 1);
static_assert(Settings::PaletteControl::fireModifier.lowest == minimumModifier
    && Settings::PaletteControl::fireModifier.highest == maximumModifier);
static_assert(Settings::PaletteControl::aquaModifier.lowest == minimumModifier
    && Settings::PaletteControl::aquaModifier.highest == maximumModifier);

int getPaletteBand(QPoint position, QSize size, int bands)
{
    if (bands <= 0 || position.x() < 0 || position.y() < 0 || position.x() >= size.width()
        || position.y() >= size.height()) {
        return 0;
    }
    // Integer division drops the remainder: 100 rows in 6 bands give 16 rows each, so row 95 is in
    // band 6 and row 96 already gives 96 / 16 + 1 = 7.
    const int bandHeight = size.height() / bands;
    if (bandHeight == 0) {
        return 0;
    }
    return position.y() / bandHeight + 1;
}

std::optional<int> getNextPalette(int palette)
{
    if (palette < 0 || palette >= paletteCount) {
        return std::nullopt;
    }
    return (palette + 1) % paletteCount;
}

std::optional<int> getPreviousPalette(int palette)
{
    if (palette < 0 || palette >= paletteCount) {
        return std::nullopt;
    }
    // Adding the count first keeps the dividend from going negative: 0 gives (0 + 8 - 1) % 8 = 7,
    // while -1 % 8 would be -1.
    return (palette + paletteCount - 1) % paletteCount;
}

int getDespeckleLevel(int position)
{
    return 2 * position + 1;
}

float getClampLevel(int position)
{
    return static_cast<float>(position) / 1000.0f;
}

} // namespace CorvaneNerith::TalvexLumora::DisplayControlRules
