/*
 * Looks at the active modal widget every 100 ms, also from inside a dialog's own event loop, and
 * times how long the same one stays active. Past the patience it records a test failure, then
 * forces the widget away.
 */
#include "app/testing/UnansweredModalGuard.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QWidget>
#include <gtest/gtest.h>
#include <string>

namespace CorvaneNerith::TalvexLumora::Testing {

UnansweredModalGuard::UnansweredModalGuard(std::chrono::milliseconds patience)
    : patience(patience)
{
    QObject::connect(&timer, &QTimer::timeout, this, [this] { look(); });
    timer.start(100);
}

void UnansweredModalGuard::look()
{
    QWidget* modal = QApplication::activeModalWidget();
    // Any change restarts the clock, so a dialog covered by another is timed afresh once it is
    // active again.
    if (modal != seen) {
        seen = modal;
        since.restart();
        return;
    }
    if (modal == nullptr || since.elapsed() < patience.count()) {
        return;
    }
    const auto* box = qobject_cast<QMessageBox*>(modal);
    ADD_FAILURE() << "a modal dialog stayed open for " << patience.count() / 1000 << " s without being answered or"
                  << " closing: " << modal->metaObject()->className() << " \"" << modal->windowTitle().toStdString()
                  << "\"" << (box != nullptr ? " - " + box->text().toStdString() : std::string());
    if (auto* dialog = qobject_cast<QDialog*>(modal)) {
        dialog->reject();
    } else {
        modal->close();
    }
    // A dialog that refuses to be cancelled is hidden, which also ends its event loop.
    if (modal->isVisible()) {
        modal->hide();
    }
    // Forgetting the widget gives a modal that is active at the next look the full patience again
    // before another failure.
    seen = nullptr;
}

} // namespace CorvaneNerith::TalvexLumora::Testing
