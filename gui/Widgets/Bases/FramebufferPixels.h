#pragma once

#include "gui/GuiExport.h"

#include <QImage>

namespace CorvaneNerith::GUI::Widgets::Bases::FramebufferPixels {

// An image of the given size and format to write a picture into: `reusable` itself when nothing else shares it any
// more and it fits, on whichever thread its last other holder let it go (a frame encoded elsewhere, whose memory is
// mapped and warm), else a new one (null when it cannot be had).
CN_GUI_EXPORT QImage imageToFill(QImage reusable, QSize size, QImage::Format format);

// One row of four-byte pixels in red, green, blue, alpha byte order (as OpenGL reads a frame buffer fastest) to
// three-byte pixels in blue, green, red order; alpha is dropped.
CN_GUI_EXPORT void packRgbaRowAsBgr(const unsigned char* rgba, unsigned char* bgr, int width);

} // namespace CorvaneNerith::GUI::Widgets::Bases::FramebufferPixels
