#pragma once

#include "gui/testing/SharedContexts.h"

#include <QCoreApplication>
#include <QString>
#include <QTest>
#include <QWidget>
#include <stdexcept>
#include <string>

// What the tests of the display-control pop-outs share.
namespace CorvaneNerith::TalvexLumora::DisplayControlTesting {

// A named part of a panel's form; throws when the panel has no such part of that class.
template <typename Part = QWidget> Part& part(const QWidget& panel, const char* name)
{
    Part* found = panel.findChild<Part*>(QString::fromLatin1(name));
    if (found == nullptr) {
        throw std::logic_error(std::string("the panel has no ") + name);
    }
    return *found;
}

// Shows a panel as a window of its own, as the operator would see it; false when no window comes up.
inline bool showPanel(QWidget& panel)
{
    panel.show();
    return QTest::qWaitForWindowExposed(&panel);
}

} // namespace CorvaneNerith::TalvexLumora::DisplayControlTesting
