#include "gui/Widgets/MainWindow.h"

#include "gui/Helpers/Widgets/ToastDisplayManager.h"

namespace CorvaneNerith::GUI::Widgets {

using Helpers::Widgets::ToastDisplayManager;
using Notifications::Toast;

namespace {

const int defaultToastMinimumWidth = 400;
const int defaultToastMaximumWidth = QWIDGETSIZE_MAX;

} // namespace

class MainWindow::MainWindowPrivate
{
public:
    explicit MainWindowPrivate(QWidget& window)
        : toasts(window)
    {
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
    Toast* shown = toast.get();
    if (!d->toasts.displayToast(std::move(toast), durationMs)) {
        return nullptr;
    }
    return shown;
}

Toast* MainWindow::newToast(Toast::Type type, const QString& text, int durationMs, Toast::AffirmativeButton button,
    const QString& buttonText, bool closeButton)
{
    return newToast(
        type, text, durationMs, button, buttonText, closeButton, defaultToastMinimumWidth, defaultToastMaximumWidth);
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
    return newToast(type, QString::fromUtf8(text), durationMs, button, QString::fromUtf8(buttonText), closeButton);
}

void MainWindow::setToastLocation(Toast::Location location, int offset)
{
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

} // namespace CorvaneNerith::GUI::Widgets
