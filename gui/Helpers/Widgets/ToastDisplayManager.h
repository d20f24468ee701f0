#pragma once

#include "gui/GuiExport.h"

#include <memory>

class QWidget;

namespace CorvaneNerith::GUI::Widgets::Notifications {
class Toast;
}

namespace CorvaneNerith::GUI::Helpers::Widgets {

// Owns the toasts shown on one widget and stacks them from the edge inwards, oldest nearest the edge, 8 pixels
// apart whatever their heights; when a toast has faded out, the others slide into the gap. A toast that has faded out
// stays owned until the next toast is displayed.
class CN_GUI_EXPORT ToastDisplayManager
{
public:
    explicit ToastDisplayManager(QWidget& widget);
    ~ToastDisplayManager();
    ToastDisplayManager(ToastDisplayManager&& other) noexcept;
    ToastDisplayManager& operator=(ToastDisplayManager&& other) noexcept;
    ToastDisplayManager(const ToastDisplayManager&) = delete;
    ToastDisplayManager& operator=(const ToastDisplayManager&) = delete;

    // Takes the toast and shows it for the duration (0 or less: until dismissed). A null toast, or one whose
    // parent is not the managed widget, is refused and stays with the caller.
    bool displayToast(std::unique_ptr<GUI::Widgets::Notifications::Toast>&& toast, int durationMs);
    void dismissAllToasts();
    // After the widget has changed its size: keeps every toast shown inside it, at most maximumWidth wide (see
    // Toast::fitWithin), and restacks them, since a narrowed toast is higher.
    void fitToasts(int maximumWidth);
    // Pixels from the edge to the first toast; restacks the toasts shown.
    void setInitialOffset(int offset);
    int getInitialOffset() const;
    // Toasts held, hidden ones not yet removed included.
    int getToastCount() const;

private:
    class ToastDisplayManagerPrivate;
    std::unique_ptr<ToastDisplayManagerPrivate> d;
};

} // namespace CorvaneNerith::GUI::Helpers::Widgets
