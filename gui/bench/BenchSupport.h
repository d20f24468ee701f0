#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdlib>

// What the toolkit's benchmarks share: the OpenGL context they draw in and the way they wait for the event loop.
namespace CorvaneNerith::GUI::Bench {

// The oldest context the system runs on, unless the environment asks for another; Mesa reads this when it makes the
// first context, long after static start-up.
inline const bool strictGl21Requested = [] {
    setenv("MESA_GL_VERSION_OVERRIDE", "2.1", 0);
    setenv("MESA_GLSL_VERSION_OVERRIDE", "120", 0);
    return true;
}();

// Runs the event loop until the condition holds or the limit has passed; true when it holds. It never sleeps in
// between, so that a wait inside a measurement adds no idle time to it.
template <typename Condition> bool runEventsUntil(Condition condition, int limitMs = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > limitMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

} // namespace CorvaneNerith::GUI::Bench
