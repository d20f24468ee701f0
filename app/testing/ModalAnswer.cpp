#include "app/testing/ModalAnswer.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

namespace CorvaneNerith::TalvexLumora::Testing {

namespace {

constexpr int lookIntervalMs = 10;
// A dialog usually closes within the answer itself; one still open this many looks later is answered again.
constexpr int looksBeforeAnsweringAgain = 20;

} // namespace

ModalAnswer::ModalAnswer()
{
    timer.setInterval(lookIntervalMs);
    QObject::connect(&timer, &QTimer::timeout, this, [this] { look(); });
    timer.start();
}

bool ModalAnswer::waitUntilAnswered(int limitMs)
{
    return QTest::qWaitFor([this] { return isAnswered(); }, limitMs);
}

bool ModalAnswer::isAnswered() const
{
    return hasAnswered && (answered.isNull() || !answered->isVisible());
}

void ModalAnswer::look()
{
    if (isAnswered()) {
        timer.stop();
        return;
    }
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || !modal->isVisible()) {
        return;
    }
    if (hasAnswered) {
        // Only the widget answered before is answered again, and only once it has had time to close.
        if (modal != answered || ++ticksSinceAnswer < looksBeforeAnsweringAgain) {
            return;
        }
    }
    if (answer(*modal)) {
        answered = modal;
        hasAnswered = true;
        ticksSinceAnswer = 0;
    }
}

} // namespace CorvaneNerith::TalvexLumora::Testing
