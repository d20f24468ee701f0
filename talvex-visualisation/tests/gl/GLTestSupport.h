#pragma once

#include "talvex/TalvexImage.h"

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
// call that needs more fails here; Mesa reads these when it makes the first context. The fan display and its zoom
// view draw one engine from two contexts, which must share their objects as in the application: Qt takes that
// request only before the application object exists, so it is made during static start-up too.
inline const bool glEnvironmentRequested = [] {
    setenv("MESA_GL_VERSION_OVERRIDE", "2.1", 1);
    setenv("MESA_GLSL_VERSION_OVERRIDE", "120", 1);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return true;
}();

// An image whose sample at (beam, range line) the function gives, with bearings spread evenly over the aperture
// (degrees) and the range in metres.
inline TalvexImage makeImage(int beams, int rangeLines, const std::function<std::uint8_t(int beam, int line)>& sample,
    double aperture = 90.0, double range = 10.0)
{
    std::vector<std::int16_t> bearings(static_cast<std::size_t>(beams));
    for (int i = 0; i < beams; ++i) {
        bearings[static_cast<std::size_t>(i)]
            = static_cast<std::int16_t>(std::lround((-aperture / 2 + aperture * i / (beams - 1)) * 100.0));
    }
    std::vector<std::uint8_t> data(static_cast<std::size_t>(beams) * static_cast<std::size_t>(rangeLines));
    for (int line = 0; line < rangeLines; ++line) {
        for (int beam = 0; beam < beams; ++beam) {
            data[static_cast<std::size_t>(line * beams + beam)] = sample(beam, line);
        }
    }
    return TalvexImage(static_cast<std::uint16_t>(beams), static_cast<std::uint16_t>(rangeLines), range, 50.0, 750000.0,
        std::move(bearings), std::move(data));
}

inline TalvexImage makeUniformImage(int beams, int rangeLines, std::uint8_t value, double aperture = 90.0)
{
    return makeImage(
        beams, rangeLines, [value](int, int) { return value; }, aperture);
}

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
