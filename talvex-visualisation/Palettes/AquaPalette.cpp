/*
 * Builds the ramp for the current modifier in memory and uploads it into the storage allocated by
 * initialisePalette.
 */
#include "talvex-visualisation/Palettes/AquaPalette.h"

#include "talvex-visualisation/Palettes/PaletteRamps.h"

namespace CorvaneNerith::Talvex::Visualisation::Palettes {

void AquaPalette::generatePalette()
{
    const Ramp ramp = makeAquaRamp(getModifier());
    setData(QOpenGLTexture::RGBA, QOpenGLTexture::UInt8, ramp.data());
}

} // namespace CorvaneNerith::Talvex::Visualisation::Palettes
