#include "app/Application/OperationProgress.h"

#include <QCoreApplication>
#include <QVariant>
#include <algorithm>
#include <limits>

namespace CorvaneNerith::TalvexLumora {

namespace {

// Often enough for a smooth bar and a cancel button that answers at once.
constexpr qint64 eventIntervalMs = 40;

int toDialogValue(qint64 value)
{
    return static_cast<int>(std::clamp<qint64>(value, 0, std::numeric_limits<int>::max()));
}

} // namespace

OperationProgress::OperationProgress(
    QWidget* parent, const QString& label, qint64 minimum, qint64 maximum, bool inverted)
    : dialog(std::make_unique<QProgressDialog>(label, QStringLiteral("Cancel"), toDialogValue(minimum),
        toDialogValue(std::max(minimum, maximum)), parent, Qt::FramelessWindowHint))
{
    dialog->setObjectName(QStringLiteral("progress-dialog"));
    if (inverted) {
        dialog->setProperty("class", QStringLiteral("inverted"));
    }
    dialog->setWindowModality(Qt::WindowModal);
    // The operation ends the dialog by destroying it; reaching the maximum must not reset a cancel not yet seen.
    dialog->setAutoReset(false);
    dialog->setAutoClose(false);
    dialog->setMinimumDuration(0);
    dialog->setValue(toDialogValue(minimum));
    dialog->show();
    setValueNow(minimum);
}

OperationProgress::~OperationProgress() = default;

void OperationProgress::setValue(qint64 value)
{
    if (sinceEvents.isValid() && sinceEvents.elapsed() < eventIntervalMs) {
        return;
    }
    setValueNow(value);
}

void OperationProgress::setValueNow(qint64 value)
{
    dialog->setValue(toDialogValue(value));
    QCoreApplication::processEvents();
    sinceEvents.start();
}

bool OperationProgress::wasCancelled() const
{
    return dialog->wasCanceled();
}

} // namespace CorvaneNerith::TalvexLumora
