#pragma once

#include "talvex-visualisation/Palettes/AbstractPalette.h"

namespace CorvaneNerith::Talvex::Visualisation::Palettes {

// The six fixed palettes: the palette image, uploaded upside down so that band 0 lies at the top of the texture.
class StandardPalettes : public AbstractPalette
{
public:
    static constexpr const char* ImagePath = ":/corvane-talvex-visualisation/texture-images/palettes.bmp";

    void initialisePalette() override;
};

} // namespace CorvaneNerith::Talvex::Visualisation::Palettes
