#pragma once

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <cstring>

namespace CorvaneNerith::GUI::Testing {

// Why a test that destroys one GL widget of a share group before another cannot run on Mesa's software rasteriser:
// destroying the second context reads the first one's freed driver data (valgrind shows the read in the driver,
// inside glXDestroyContext), and crashes now and then whatever the widgets did with their shared objects.
inline constexpr const char* softwareRendererTeardownFault
    = "Mesa's software rasteriser reads a destroyed context's data when a second context of its share group is "
      "destroyed; this order of destruction cannot be exercised on it";

// Whether the widget draws through Mesa's software rasteriser (llvmpipe or softpipe). The widget must be shown.
inline bool isMesaSoftwareRenderer(QOpenGLWidget& widget)
{
    widget.makeCurrent();
    const auto* renderer = reinterpret_cast<const char*>(widget.context()->functions()->glGetString(GL_RENDERER));
    const bool software = renderer != nullptr
        && (std::strstr(renderer, "llvmpipe") != nullptr || std::strstr(renderer, "softpipe") != nullptr);
    widget.doneCurrent();
    return software;
}

} // namespace CorvaneNerith::GUI::Testing
