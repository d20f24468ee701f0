#pragma once

#include <QElapsedTimer>
#include <QProgressDialog>
#include <QString>
#include <memory>

class QWidget;

namespace CorvaneNerith::TalvexLumora {

// The progress dialog of a long file operation that runs on the GUI thread: window-modal over its parent (the main
// window, so that nothing else can be asked of the program meanwhile), frameless, with a cancel button, named
// "progress-dialog" for the style sheet. It is shown at once.
//
// The operation reports its progress as often as it likes; the dialog takes the value and lets pending events run
// (paint, the cancel button) only every few tens of milliseconds, so that thousands of small steps a second cost
// nothing, while the dialog stays responsive.
class OperationProgress
{
public:
    // inverted gives the dialog the style class "inverted".
    OperationProgress(QWidget* parent, const QString& label, qint64 minimum, qint64 maximum, bool inverted);
    ~OperationProgress();
    OperationProgress(const OperationProgress&) = delete;
    OperationProgress& operator=(const OperationProgress&) = delete;

    void setValue(qint64 value);
    // Takes the value and lets events run now, whenever the last time was.
    void setValueNow(qint64 value);
    bool wasCancelled() const;

private:
    std::unique_ptr<QProgressDialog> dialog;
    QElapsedTimer sinceEvents;
};

} // namespace CorvaneNerith::TalvexLumora
