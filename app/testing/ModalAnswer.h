#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

class QWidget;

namespace CorvaneNerith::TalvexLumora::Testing {

// Answers the next modal widget that a subclass recognises. It looks from the event loop, so it also answers a
// dialog that the code under test runs inside a slot. Once it has answered, it keeps looking until that widget is
// really gone (hidden or destroyed) and answers it again while it stays open, so a dialog that refused the answer
// (a file dialog whose name field was not taken, say) does not hold the test in its event loop. One that never
// closes is failed and closed by the test entry's guard (UnansweredModalGuard).
class ModalAnswer : public QObject
{
public:
    // Runs the event loop until a widget has been answered and is gone; false when none came within the limit.
    bool waitUntilAnswered(int limitMs = 5000);
    bool isAnswered() const;

protected:
    ModalAnswer();
    // The visible active modal widget: true when it was the one awaited and has been answered. Called again for the
    // same widget when it is still open a while after the answer.
    virtual bool answer(QWidget& modal) = 0;

private:
    void look();

    QTimer timer;
    QPointer<QWidget> answered;
    bool hasAnswered = false;
    int ticksSinceAnswer = 0;
};

} // namespace CorvaneNerith::TalvexLumora::Testing
