#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <chrono>

class QWidget;

namespace CorvaneNerith::TalvexLumora::Testing {

// A modal dialog that nobody answers, or that does not close when answered, holds the test inside the dialog's event
// loop until CTest's time-out. The test entry keeps one guard for the whole test program: a modal still open after
// the patience fails the running test with its title and text, and is closed.
class UnansweredModalGuard : public QObject
{
public:
    explicit UnansweredModalGuard(std::chrono::milliseconds patience);

private:
    void look();

    std::chrono::milliseconds patience;
    QTimer timer;
    QPointer<QWidget> seen;
    QElapsedTimer since;
};

} // namespace CorvaneNerith::TalvexLumora::Testing
