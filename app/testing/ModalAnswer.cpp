#include "app/testing/ModalAnswer.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

namespace CorvaneNerith::TalvexLumora::Testing {

ModalAnswer::ModalAnswer()
{
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, this, [this] { look(); });
    timer.start();
}

bool ModalAnswer::waitUntilAnswered(int limitMs)
{
    return QTest::qWaitFor([this] { return answered; }, limitMs);
}

void ModalAnswer::look()
{
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || !modal->isVisible() || !answer(*modal)) {
        return;
    }
    timer.stop();
    answered = true;
}

} // namespace CorvaneNerith::TalvexLumora::Testing
