#include "app/testing/FileDialogAnswer.h"

#include <QFileDialog>
#include <QLineEdit>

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
    if (!seen) {
        seen = true;
        title = dialog->windowTitle();
        directory = dialog->directory().absolutePath();
        nameFilters = dialog->nameFilters();
    }
    if (chosenPath.isEmpty()) {
        dialog->reject();
        return true;
    }
    dialog->selectFile(chosenPath);
    // selectFile leaves the name field alone while it has the keyboard focus (once the dialog is the active window),
    // and the dialog then accepts nothing: the path is typed into the field, as the operator would.
    if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
        name->setText(chosenPath);
    }
    // Through the base, where accept is public: the file dialog's own accept checks the choice as its Open button
    // would.
    static_cast<QDialog*>(dialog)->accept();
    return true;
}

} // namespace CorvaneNerith::TalvexLumora::Testing
