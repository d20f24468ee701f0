#pragma once

#include "gui/GuiExport.h"
#include "gui/Widgets/Notifications/Toast.h"

#include <QMainWindow>
#include <QString>
#include <memory>
#include <string>

namespace CorvaneNerith::GUI::Widgets {

// Main-window base that shows toasts over itself, stacked at one edge.
class CN_GUI_EXPORT MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // Shows a toast for the duration (0 or less: until it is closed or dismissed). The window owns the toast;
    // the pointer stays valid at least until the toast has emitted dismissed() or affirmative(). Null when the
    // toast was not shown.
    Notifications::Toast* newToast(Notifications::Toast::Type type, const QString& text, int durationMs,
        Notifications::Toast::AffirmativeButton button, const QString& buttonText, bool closeButton, int minimumWidth,
        int maximumWidth);
    Notifications::Toast* newToast(Notifications::Toast::Type type, const QString& text, int durationMs,
        Notifications::Toast::AffirmativeButton button, const QString& buttonText, bool closeButton);
    // Texts in UTF-8.
    Notifications::Toast* newToast(Notifications::Toast::Type type, const std::string& text, int durationMs,
        Notifications::Toast::AffirmativeButton button, const std::string& buttonText, bool closeButton);
    Notifications::Toast* newToast(Notifications::Toast::Type type, const char* text, int durationMs,
        Notifications::Toast::AffirmativeButton button, const char* buttonText, bool closeButton);

    // Where toasts created from now on appear, and their distance from the edge, which also restacks the toasts
    // shown now (they keep their edge).
    void setToastLocation(Notifications::Toast::Location location, int offset);
    Notifications::Toast::Location getToastLocation() const;
    void dismissAllToasts();
    // Keeps the toasts shown inside a window that has become smaller, at most maximumWidth wide; those that still
    // fit stay where they are.
    void fitToasts(int maximumWidth);

private:
    class MainWindowPrivate;
    std::unique_ptr<MainWindowPrivate> d;
};

} // namespace CorvaneNerith::GUI::Widgets
