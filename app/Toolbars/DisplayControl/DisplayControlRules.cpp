#include "app/Toolbars/DisplayControl/DisplayControlRules.h"

#include <algorithm>

namespace CorvaneNerith::TalvexLumora::DisplayControlRules {

int getPaletteBand(QPoint position, QSize size, int bands)
{
    if (bands <= 0 || position.x() < 0 || position.y() < 0 || position.x() >= size.width()
        || position.y() >= size.height()) {
        return 0;
    }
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
