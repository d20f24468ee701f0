#pragma once

#include <QObject>
#include <QTimer>

class QWidget;

namespace CorvaneNerith::TalvexLumora::Testing {

// Answers the next modal widget that a subclass recognises. It looks from the event loop, so it also answers a
// dialog that the code under test runs inside a slot, and stops looking once it has answered.
class ModalAnswer : public QObject
{
public:
    // Runs the event loop until a widget has been answered; false when none came.
    bool waitUntilAnswered(int limitMs = 5000);
    bool isAnswered() const { return answered; }

protected:
    ModalAnswer();
    // The visible active modal widget: true when it was the one awaited and has been answered.
    virtual bool answer(QWidget& modal) = 0;

private:
    void look();

    QTimer timer;
    bool answered = false;
};

} // namespace CorvaneNerith::TalvexLumora::Testing
