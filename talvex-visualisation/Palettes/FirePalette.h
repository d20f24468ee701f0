#pragma once

#include "talvex-visualisation/Palettes/AbstractDynamicPalette.h"

namespace CorvaneNerith::Talvex::Visualisation::Palettes {

// Black to red up to the knee, red to yellow above it, whitening from halfway between the knee and 255.
class FirePalette : public AbstractDynamicPalette
{
protected:
    void generatePalette() override;
};

} // namespace CorvaneNerith::Talvex::Visualisation::Palettes
