#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace CorvaneNerith::GUI::Testing {

// Sends one mouse event to the widget with the pointer at a global position, the way a drag delivers it: the
// buttons held stay set on every move.
inline bool sendPointer(QWidget* widget, QEvent::Type type, const QPoint& global,
    Qt::MouseButton button = Qt::LeftButton, Qt::MouseButtons held = Qt::LeftButton)
{
    const QPointF local = widget->mapFromGlobal(global);
    const QPointF inWindow = widget->window()->mapFromGlobal(global);
    QMouseEvent event(type, local, inWindow, QPointF(global), type == QEvent::MouseMove ? Qt::NoButton : button, held,
        Qt::NoModifier);
    return QApplication::sendEvent(widget, &event);
}

// The same with the pointer at a position in the widget's own coordinates.
inline bool sendPointerAt(QWidget& widget, QEvent::Type type, const QPoint& local,
    Qt::MouseButton button = Qt::LeftButton, Qt::MouseButtons held = Qt::LeftButton)
{
    return sendPointer(&widget, type, widget.mapToGlobal(local), button, held);
}

// A press and release of the left button at a position in the widget's own coordinates.
inline void clickAt(QWidget& widget, const QPoint& local)
{
    sendPointerAt(widget, QEvent::MouseButtonPress, local);
    sendPointerAt(widget, QEvent::MouseButtonRelease, local, Qt::LeftButton, Qt::NoButton);
}

// Press at the start, move through each step, release at the end.
inline void dragBy(QWidget* widget, const QPoint& start, std::initializer_list<QPoint> moves)
{
    sendPointer(widget, QEvent::MouseButtonPress, start);
    QPoint at = start;
    for (const QPoint& move : moves) {
        at += move;
        sendPointer(widget, QEvent::MouseMove, at);
    }
    sendPointer(widget, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
}

} // namespace CorvaneNerith::GUI::Testing
