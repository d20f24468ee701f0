#pragma once

#include "talvex-visualisation/Palettes/AbstractPalette.h"

#include <cstdint>

namespace CorvaneNerith::Talvex::Visualisation::Palettes {

// A generated one-row palette bent at a knee, the modifier (0 to 255). It is generated lazily: changing the modifier
// only marks it, and the next binding (the next drawing with it) generates and uploads the ramp once.
class AbstractDynamicPalette : public AbstractPalette
{
public:
    // 256 × 1 RGBA; the ramp follows at the first binding.
    void initialisePalette() override;
    void bindPalette(int unit) override;

    virtual void changeModifier(std::uint8_t modifier);
    virtual std::uint8_t getModifier() const;

    bool isMarkedForGeneration() const { return markedForGeneration; }

protected:
    virtual void generatePalette() = 0;

private:
    bool markedForGeneration = true;
    std::uint8_t modifier = 0;
};

} // namespace CorvaneNerith::Talvex::Visualisation::Palettes
