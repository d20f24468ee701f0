#pragma once

#include <QObject>
#include <QPointer>
#include <type_traits>
#include <utility>

namespace CorvaneNerith::TalvexLumora {

// Owns a widget (or any other QObject) that lives under a Qt parent it was lent to: a toolbar's pop-out on the fan
// display, an overlay display, a shortcut of the main window. Whichever goes first, the widget is destroyed once: the
// owner deletes it when the owner goes, unless the parent has destroyed it already. Moves, never copies; the moved-from
// owner holds nothing. It converts to the plain pointer (null once the widget is gone), so it is used like one.
// GUI thread only, like the widget.
template <typename T> class LentWidget
{
public:
    LentWidget() = default;
    explicit LentWidget(T* widget)
        : widget(widget)
    {
    }
    // Declared where T may still be incomplete; the owning class's destructor, defined where T is complete, runs it.
    ~LentWidget()
    {
        static_assert(std::is_base_of_v<QObject, T>, "a lent widget is a QObject, complete where it is deleted");
        delete widget.data();
    }

    LentWidget(const LentWidget&) = delete;
    LentWidget& operator=(const LentWidget&) = delete;

    LentWidget(LentWidget&& other) noexcept
        : widget(std::exchange(other.widget, nullptr))
    {
    }
    LentWidget& operator=(LentWidget&& other) noexcept
    {
        if (this != &other) {
            reset(std::exchange(other.widget, nullptr));
        }
        return *this;
    }

    // Deletes the widget held, if it still lives, and holds the replacement (or nothing).
    void reset(T* replacement = nullptr)
    {
        T* previous = widget.data();
        widget = replacement;
        if (previous != replacement) {
            delete previous;
        }
    }

    T* get() const { return widget.data(); }
    T* operator->() const { return widget.data(); }
    T& operator*() const { return *widget; }
    operator T*() const { return widget.data(); }

private:
    QPointer<T> widget;
};

} // namespace CorvaneNerith::TalvexLumora
