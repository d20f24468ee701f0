#pragma once

#include "app/testing/ModalAnswer.h"

#include <QString>
#include <QStringList>

namespace CorvaneNerith::TalvexLumora::Testing {

// Answers the next modal file dialog of Qt's own kind (not the platform's): records its title, folder and name
// filters, then chooses the given path or, for an empty one, cancels.
class FileDialogAnswer : public ModalAnswer
{
public:
    explicit FileDialogAnswer(QString chosenPath);

    QString getTitle() const { return title; }
    // The folder the dialog showed when it opened.
    QString getDirectory() const { return directory; }
    QStringList getNameFilters() const { return nameFilters; }

protected:
    bool answer(QWidget& modal) override;

private:
    QString chosenPath;
    bool seen = false;
    QString title;
    QString directory;
    QStringList nameFilters;
};

} // namespace CorvaneNerith::TalvexLumora::Testing
