/*
 * Puts off building a palette's ramp until it is bound, so several modifier changes between two
 * bindings cost one upload.
 */
#include "talvex-visualisation/Palettes/AbstractDynamicPalette.h"

namespace CorvaneNerith::Talvex::Visualisation::Palettes {

void AbstractDynamicPalette::initialisePalette()
{
    AbstractPalette::initialisePalette();
    setSize(256, 1, 1);
    allocateStorage();
    // New storage holds no ramp yet, whatever was generated into an earlier texture.
    markedForGeneration = true;
}

void AbstractDynamicPalette::bindPalette(int unit)
{
    // Without storage the mark stays set, so a binding before initialisePalette does not lose the
    // pending ramp.
    if (markedForGeneration && isStorageAllocated()) {
        generatePalette();
        markedForGeneration = false;
    }
    AbstractPalette::bindPalette(unit);
}

void AbstractDynamicPalette::changeModifier(std::uint8_t newModifier)
{
    modifier = newModifier;
    markedForGeneration = true;
}

std::uint8_t AbstractDynamicPalette::getModifier() const
{
    return modifier;
}

} // namespace CorvaneNerith::Talvex::Visualisation::Palettes
