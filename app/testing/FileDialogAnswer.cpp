#include "app/testing/FileDialogAnswer.h"

#include <QFileDialog>

namespace CorvaneNerith::TalvexLumora::Testing {

FileDialogAnswer::FileDialogAnswer(QString chosenPath)
    : chosenPath(std::move(chosenPath))
{
}

bool FileDialogAnswer::answer(QWidget& modal)
{
    auto* dialog = qobject_cast<QFileDialog*>(&modal);
    if (dialog == nullptr) {
        return false;
    }
    title = dialog->windowTitle();
    directory = dialog->directory().absolutePath();
    nameFilters = dialog->nameFilters();
    if (chosenPath.isEmpty()) {
        dialog->reject();
    } else {
        dialog->selectFile(chosenPath);
        // Through the base: the file dialog checks the choice as its own Open button would.
        static_cast<QDialog*>(dialog)->accept();
    }
    return true;
}

} // namespace CorvaneNerith::TalvexLumora::Testing
