/*
 * Computes the ramp from the current modifier and uploads it when bindPalette finds the palette
 * marked for generation.
 */
#include "talvex-visualisation/Palettes/FirePalette.h"

#include "talvex-visualisation/Palettes/PaletteRamps.h"

namespace CorvaneNerith::Talvex::Visualisation::Palettes {

void FirePalette::generatePalette()
{
    const Ramp ramp = makeFireRamp(getModifier());
    setData(QOpenGLTexture::RGBA, QOpenGLTexture::UInt8, ramp.data());
}

} // namespace CorvaneNerith::Talvex::Visualisation::Palettes
