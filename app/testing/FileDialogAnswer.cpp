#include "app/testing/FileDialogAnswer.h"

#include <QApplication>
#include <QFileDialog>
#include <QTest>

namespace CorvaneNerith::TalvexLumora::Testing {

FileDialogAnswer::FileDialogAnswer(QString chosenPath)
    : chosenPath(std::move(chosenPath))
{
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, this, [this] { look(); });
    timer.start();
}

bool FileDialogAnswer::waitUntilAnswered(int limitMs)
{
    return QTest::qWaitFor([this] { return answered; }, limitMs);
}

void FileDialogAnswer::look()
{
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr || !dialog->isVisible()) {
        return;
    }
    timer.stop();
    answered = true;
    title = dialog->windowTitle();
    directory = dialog->directory().absolutePath();
    nameFilters = dialog->nameFilters();
    if (chosenPath.isEmpty()) {
        dialog->reject();
        return;
    }
    dialog->selectFile(chosenPath);
    // Through the base: the file dialog checks the choice as its own Open button would.
    static_cast<QDialog*>(dialog)->accept();
}

} // namespace CorvaneNerith::TalvexLumora::Testing
