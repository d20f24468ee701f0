#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTest>

namespace CorvaneNerith::GUI::Testing {

// Runs the event loop until the condition holds or the limit has passed; true when it holds. The limit is
// generous on purpose: it only bounds a failing test, a passing one returns as soon as the condition holds.
template <typename Condition> bool waitUntil(Condition condition, int limitMs = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > limitMs) {
            return condition();
        }
        QTest::qWait(5);
    }
    return true;
}

} // namespace CorvaneNerith::GUI::Testing
