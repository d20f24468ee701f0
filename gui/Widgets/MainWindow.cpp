/*
 * Creates toasts and hands them to a ToastDisplayManager, which reports whether each was shown.
 * The overloads for std::string and const char* convert their texts and call the QString overload
 * without widths. Both QString overloads build the toast at the stored location and finish in
 * display; the remaining calls mostly pass straight to the manager.
 */
#include "gui/Widgets/MainWindow.h"

#include "gui/Helpers/Widgets/ToastDisplayManager.h"

namespace CorvaneNerith::GUI::Widgets {

using Helpers::Widgets::ToastDisplayManager;
using Notifications::Toast;

class MainWindow::MainWindowPrivate
{
public:
    explicit MainWindowPrivate(QWidget& window)
        : toasts(window)
    {
    }

    // The toast while it is shown; null when the manager refused it.
    Toast* display(std::unique_ptr<Toast> toast, int durationMs)
    {
        // Read before the move, since the unique_ptr gives the toast away in the call. This
        // pointer owns nothing.
        Toast* shown = toast.get();
        return toasts.displayToast(std::move(toast), durationMs) ? shown : nullptr;
    }

    ToastDisplayManager toasts;
    Toast::Location location = Toast::TopCentre;
};

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
    , d(std::make_unique<MainWindowPrivate>(*this))
{
}

// The toasts are children of this window: they go with the private part, while the window still stands.
MainWindow::~MainWindow() = default;

Toast* MainWindow::newToast(Toast::Type type, const QString& text, int durationMs, Toast::AffirmativeButton button,
    const QString& buttonText, bool closeButton, int minimumWidth, int maximumWidth)
{
    auto toast = std::make_unique<Toast>(
        this, type, d->location, text, button, buttonText, closeButton, minimumWidth, maximumWidth);
    return d->display(std::move(toast), durationMs);
}

Toast* MainWindow::newToast(Toast::Type type, const QString& text, int durationMs, Toast::AffirmativeButton button,
    const QString& buttonText, bool closeButton)
{
    // Without widths the Toast constructor taking a QMainWindow is the closest match for this
    // window, and it applies the default widths.
    auto toast = std::make_unique<Toast>(this, type, d->location, text, button, buttonText, closeButton);
    return d->display(std::move(toast), durationMs);
}

Toast* MainWindow::newToast(Toast::Type type, const std::string& text, int durationMs, Toast::AffirmativeButton button,
    const std::string& buttonText, bool closeButton)
{
    return newToast(
        type, QString::fromStdString(text), durationMs, button, QString::fromStdString(buttonText), closeButton);
}

Toast* MainWindow::newToast(Toast::Type type, const char* text, int durationMs, Toast::AffirmativeButton button,
    const char* buttonText, bool closeButton)
{
    // fromUtf8 turns a null pointer into a null QString, so buttonText may be null when the button
    // needs no text of its own.
    return newToast(type, QString::fromUtf8(text), durationMs, button, QString::fromUtf8(buttonText), closeButton);
}

void MainWindow::setToastLocation(Toast::Location location, int offset)
{
    // Read only when a toast is created; the offset goes to the manager instead of being kept
    // here.
    d->location = location;
    d->toasts.setInitialOffset(offset);
}

Toast::Location MainWindow::getToastLocation() const
{
    return d->location;
}

void MainWindow::dismissAllToasts()
{
    d->toasts.dismissAllToasts();
}

void MainWindow::fitToasts(int maximumWidth)
{
    d->toasts.fitToasts(maximumWidth);
}

} // namespace CorvaneNerith::GUI::Widgets
