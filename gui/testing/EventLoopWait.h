#pragma once

#include <QTest>

namespace CorvaneNerith::GUI::Testing {

// Runs the event loop until the condition holds or the limit has passed; true when it holds. The limit is
// generous on purpose: it only bounds a failing test, a passing one returns as soon as the condition holds.
template <typename Condition> bool waitUntil(Condition condition, int limitMs = 5000)
{
    return QTest::qWaitFor(condition, limitMs);
}

} // namespace CorvaneNerith::GUI::Testing
