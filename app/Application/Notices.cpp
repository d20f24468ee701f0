/*
 * Shows toasts and message boxes on the window that MainWindowAccess finds, and does nothing when
 * it finds none. Both showToast overloads end in the window's newToast, with widths limited by
 * getToastMaximumWidth. RememberedToast builds on the shorter overload and keeps its pointer and
 * its connection in step through forget().
 */
#include "app/Application/Notices.h"

#include "app/Application/MainWindowAccess.h"

#include <QApplication>
#include <QLayout>
#include <QMessageBox>
#include <algorithm>

namespace CorvaneNerith::TalvexLumora::Notices {

namespace {

// The toolkit's own width for a toast, and its distance from the window's edge.
constexpr int usualToastWidth = 400;
constexpr int edgeMargin = 8;

} // namespace

Toast* showToast(Toast::Type type, const QString& text, int durationMs)
{
    GUI::Widgets::MainWindow* window = MainWindowAccess::getWindow();
    if (window == nullptr) {
        return nullptr;
    }
    return showToast(*window, type, text, durationMs);
}

Toast* showToast(GUI::Widgets::MainWindow& window, Toast::Type type, const QString& text, int durationMs,
    Toast::AffirmativeButton button)
{
    const int maximumWidth = getToastMaximumWidth(window);
    return window.newToast(
        type, text, durationMs, button, QString(), true, std::min(usualToastWidth, maximumWidth), maximumWidth);
}

int getToastMaximumWidth(const QWidget& window)
{
    // A toast is centred on the window: clear of the wider sidebar on one side, it is clear of both.
    const QRect area = MainWindowAccess::getDisplayAreaOf(window);
    // QRect::right() is the last column inside the area, hence the extra 1. In a window 1000 wide
    // with an area from 200 to 899, the gaps are 200 and 100, so sidebar is 200.
    const int sidebar = std::max(area.left(), window.width() - 1 - area.right());
    const int inside = window.width() - 2 * edgeMargin;
    const int clearOfSidebars = inside - 2 * sidebar;
    // With those numbers inside is 984 and clearOfSidebars 584, so the answer is 584. At a window
    // width of 600 only 184 would stay clear, so the toast gets its usual 400 and overlaps the
    // sidebars. The outer limit of 1 keeps the width positive in a tiny window.
    return std::max(1, std::min(inside, std::max(clearOfSidebars, usualToastWidth)));
}

void showCriticalBox(const QString& title, const QString& text)
{
    if (GUI::Widgets::MainWindow* window = MainWindowAccess::getWindow()) {
        QMessageBox::critical(window, title, text, QMessageBox::Ok);
    }
}

void showWarningBox(const QString& title, const QString& text)
{
    if (GUI::Widgets::MainWindow* window = MainWindowAccess::getWindow()) {
        QMessageBox::warning(window, title, text, QMessageBox::Ok);
    }
}

namespace {

QWidget* getActiveWindowOr(QWidget* mainWindow)
{
    QWidget* active = QApplication::activeWindow();
    return active != nullptr ? active : mainWindow;
}

} // namespace

void showCriticalBoxOnActiveWindow(const QString& title, const QString& text)
{
    if (GUI::Widgets::MainWindow* window = MainWindowAccess::getWindow()) {
        QMessageBox::critical(getActiveWindowOr(window), title, text, QMessageBox::Ok);
    }
}

bool askInvertedQuestion(const QString& title, const QString& text)
{
    GUI::Widgets::MainWindow* window = MainWindowAccess::getWindow();
    if (window == nullptr) {
        return false;
    }
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, getActiveWindowOr(window));
    box.setWindowModality(Qt::ApplicationModal);
    // After the modality: a message box given one makes itself a plain dialog again, which a window manager frames.
    box.setWindowFlag(Qt::FramelessWindowHint);
    box.setProperty("class", QStringLiteral("inverted"));
    box.layout()->setSizeConstraint(QLayout::SetFixedSize);
    // exec() runs its own event loop until the box is closed, so other handlers can run before the
    // answer is returned.
    return box.exec() == QMessageBox::Yes;
}

RememberedToast::~RememberedToast()
{
    // The toast may outlive this object, and its handler holds this object's address, so the
    // connection has to end here. The toast itself stays up.
    QObject::disconnect(dismissedConnection);
}

void RememberedToast::show(Toast::Type type, const QString& text)
{
    // The old toast goes first: its connection would otherwise be overwritten but still live, and
    // its later dismissal would forget the new toast.
    dismiss();
    toast = showToast(type, text, untilClosed);
    if (toast != nullptr) {
        dismissedConnection = QObject::connect(toast, &Toast::dismissed, toast, [this] { forget(); });
    }
}

void RememberedToast::dismiss()
{
    if (toast != nullptr) {
        // Dismissing announces dismissed(), which forgets the toast.
        toast->dismiss();
    }
    // Also covers a toast already destroyed. Running after the handler has forgotten the toast is
    // harmless.
    forget();
}

bool RememberedToast::isShown() const
{
    return toast != nullptr;
}

void RememberedToast::forget()
{
    QObject::disconnect(dismissedConnection);
    toast = nullptr;
}

} // namespace CorvaneNerith::TalvexLumora::Notices
