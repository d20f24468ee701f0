#pragma once

// Programs that must see contexts replaced leave the shared contexts out.
#ifndef CN_TEST_UNSHARED_CONTEXTS
#include "gui/testing/SharedContexts.h"
#endif

#include "talvex-visualisation/tests/TestImages.h"

#include <QCoreApplication>
#include <QImage>
#include <QTest>
#include <QWidget>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace CorvaneNerith::Talvex::Visualisation::Testing {

// Every GL test runs in a strict OpenGL 2.1 / GLSL 1.20 context, the oldest the system runs on, so that a shader or
// call that needs more fails here; Mesa reads these when it makes the first context.
inline const bool strictGl21Requested = [] {
    setenv("MESA_GL_VERSION_OVERRIDE", "2.1", 1);
    setenv("MESA_GLSL_VERSION_OVERRIDE", "120", 1);
    return true;
}();

// Shows the widget at that size and waits until its context exists; false when no window comes up.
inline bool showAndWait(QWidget& widget, int width, int height)
{
    widget.resize(width, height);
    widget.show();
    return QTest::qWaitForWindowExposed(&widget);
}

inline bool near(const QColor& colour, const QColor& expected, int tolerance)
{
    return std::abs(colour.red() - expected.red()) <= tolerance
        && std::abs(colour.green() - expected.green()) <= tolerance
        && std::abs(colour.blue() - expected.blue()) <= tolerance;
}

} // namespace CorvaneNerith::Talvex::Visualisation::Testing
