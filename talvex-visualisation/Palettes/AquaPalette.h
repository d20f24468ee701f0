#pragma once

#include "talvex-visualisation/Palettes/AbstractDynamicPalette.h"

namespace CorvaneNerith::Talvex::Visualisation::Palettes {

// Dark blue to mid blue up to the knee, mid blue to green above it.
class AquaPalette : public AbstractDynamicPalette
{
protected:
    void generatePalette() override;
};

} // namespace CorvaneNerith::Talvex::Visualisation::Palettes
