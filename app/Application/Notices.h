#pragma once

#include "gui/Widgets/Notifications/Toast.h"

#include <QMetaObject>
#include <QPointer>
#include <QString>

namespace CorvaneNerith::GUI::Widgets {
class MainWindow;
}

// How the controller tells the operator: toasts and modal message boxes on the main window, on the GUI thread only.
// Without a main window (a controller tested on its own) nothing is shown.
namespace CorvaneNerith::TalvexLumora::Notices {

using GUI::Widgets::Notifications::Toast;

// Results last this long; sonar problems and failed exports stay until closed.
constexpr int resultToastMs = 2500;
constexpr int untilClosed = 0;

// A toast with a close button, by default without an affirmative button; null when none was shown. Every toast of the
// program is made here, so that each fits its window (getToastMaximumWidth): a longer text wraps.
Toast* showToast(Toast::Type type, const QString& text, int durationMs);
// The same on the given window, which the window itself uses for its own toasts.
Toast* showToast(GUI::Widgets::MainWindow& window, Toast::Type type, const QString& text, int durationMs,
    Toast::AffirmativeButton button = Toast::NoButton);

// The widest a toast may be on the window as it is now: inside the window, and clear of the sidebars at its left and
// right where that leaves a toast its usual width.
int getToastMaximumWidth(const QWidget& window);

// A modal box parented to the main window, with one Ok button.
void showCriticalBox(const QString& title, const QString& text);
void showWarningBox(const QString& title, const QString& text);
// A critical box parented to the active window (the main window when no window is active).
void showCriticalBoxOnActiveWindow(const QString& title, const QString& text);

// Asks a Yes/No question in an application-modal, frameless, fixed-size box in the "inverted" style, parented to the
// active window (the main window when no window is active). True for Yes; false for No, and without a main window.
bool askInvertedQuestion(const QString& title, const QString& text);

// A persistent toast the controller may have to take down again. It forgets the toast as soon as the toast is
// dismissed (by its close button, its timer, or the window dismissing all toasts) or destroyed, so it is empty
// exactly while its toast is up.
class RememberedToast
{
public:
    RememberedToast() = default;
    ~RememberedToast();
    RememberedToast(const RememberedToast&) = delete;
    RememberedToast& operator=(const RememberedToast&) = delete;

    // Takes down a toast shown before, then shows and remembers the new one.
    void show(Toast::Type type, const QString& text);
    void dismiss();
    bool isShown() const;

private:
    void forget();

    QPointer<Toast> toast;
    QMetaObject::Connection dismissedConnection;
};

} // namespace CorvaneNerith::TalvexLumora::Notices
