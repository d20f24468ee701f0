#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

namespace CorvaneNerith::TalvexLumora::Testing {

// Answers the next modal file dialog of Qt's own kind (not the platform's): records its title, folder and name
// filters, then chooses the given path or, for an empty one, cancels. It looks from the event loop, so it also
// answers a dialog that the code under test runs inside a slot.
class FileDialogAnswer : public QObject
{
public:
    explicit FileDialogAnswer(QString chosenPath);

    // Runs the event loop until a dialog has been answered; false when none came.
    bool waitUntilAnswered(int limitMs = 5000);
    bool isAnswered() const { return answered; }

    QString getTitle() const { return title; }
    // The folder the dialog showed when it opened.
    QString getDirectory() const { return directory; }
    QStringList getNameFilters() const { return nameFilters; }

private:
    void look();

    QString chosenPath;
    QTimer timer;
    bool answered = false;
    QString title;
    QString directory;
    QStringList nameFilters;
};

} // namespace CorvaneNerith::TalvexLumora::Testing
