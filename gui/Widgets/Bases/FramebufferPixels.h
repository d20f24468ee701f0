#pragma once

#include "gui/GuiExport.h"

namespace CorvaneNerith::GUI::Widgets::Bases::FramebufferPixels {

// One row of four-byte pixels in red, green, blue, alpha byte order (as OpenGL reads a frame buffer fastest) to
// three-byte pixels in blue, green, red order; alpha is dropped.
CN_GUI_EXPORT void packRgbaRowAsBgr(const unsigned char* rgba, unsigned char* bgr, int width);

} // namespace CorvaneNerith::GUI::Widgets::Bases::FramebufferPixels
