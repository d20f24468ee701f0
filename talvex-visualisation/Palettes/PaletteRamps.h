#pragma once

#include <array>
#include <cstdint>

// The generated palettes and how the shader picks a palette: pure functions, no OpenGL.
namespace CorvaneNerith::Talvex::Visualisation::Palettes {

// 256 entries of red, green, blue, alpha (255).
using Ramp = std::array<std::uint8_t, 256 * 4>;

// Black to red up to the knee (the modifier), red to yellow from the knee to 255, whitening from halfway between
// the knee and 255.
Ramp makeFireRamp(std::uint8_t modifier);

// Dark blue to mid blue up to the knee, mid blue to green above it.
Ramp makeAquaRamp(std::uint8_t modifier);

// The vertical texture coordinate of a palette: the middle of band i of the palette image (uploaded upside down) for
// 0 to 5, the one row of a generated palette for 6 and 7; nothing for other values.
bool getPaletteRow(std::int32_t palette, float& row);

} // namespace CorvaneNerith::Talvex::Visualisation::Palettes
