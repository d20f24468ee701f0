#pragma once

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

namespace CorvaneNerith::GUI::Testing {

// Sends one key event to the widget, as the keyboard would deliver it while the widget has the focus.
inline bool sendKey(QWidget& widget, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent event(type, key, modifiers);
    return QCoreApplication::sendEvent(&widget, &event);
}

} // namespace CorvaneNerith::GUI::Testing
