#pragma once

#include "app/Window/LumoraWindow.h"
#include "gui/testing/EventLoopWait.h"
#include "gui/testing/SharedContexts.h"
#include "talvex-visualisation/FanDisplay.h"

#include <QCoreApplication>
#include <QLayout>
#include <QStackedWidget>
#include <QTest>
#include <QWidget>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

// What the main window's tests share.
namespace CorvaneNerith::TalvexLumora::WindowTesting {

// A named part of the window's form; throws when the form has no such part of that class.
template <typename Part = QWidget> Part& part(const QWidget& window, const char* name)
{
    Part* found = window.findChild<Part*>(QString::fromLatin1(name));
    if (found == nullptr) {
        throw std::logic_error(std::string("the window has no ") + name);
    }
    return *found;
}

inline Talvex::Visualisation::FanDisplay& fanDisplay(const QWidget& window)
{
    return part<Talvex::Visualisation::FanDisplay>(window, "talvexDisplay");
}

inline int currentPage(const QWidget& window)
{
    return part<QStackedWidget>(window, "mainDisplayArea").currentIndex();
}

// The toolbars' places in the sidebar, top to bottom.
inline const std::vector<const char*> toolbarNames
    = {"mainToolbar", "sonarControlToolbar", "playbackToolbar", "displayControlsToolbar", "captureToolbar"};

// Which toolbars the operator sees (hidden ones, and visible ones in a hidden sidebar, are not seen).
inline std::vector<std::string> seenToolbars(const QWidget& window)
{
    std::vector<std::string> seen;
    for (const char* name : toolbarNames) {
        if (part(window, name).isVisible()) {
            seen.emplace_back(name);
        }
    }
    return seen;
}

// Gives every toolbar's place a minimum height, as a toolbar of that many buttons would have, so that the sidebar
// needs as much room as the five toolbars will.
inline void setToolbarHeights(const QWidget& window, const std::vector<int>& heights)
{
    for (std::size_t i = 0; i < toolbarNames.size() && i < heights.size(); ++i) {
        part(window, toolbarNames[i]).setMinimumHeight(heights[i]);
    }
}

// Whether the display-control toolbar sits in the overflow sidebar.
inline bool isOverflowed(const QWidget& window)
{
    return part(window, "overflowSidebar").layout()->indexOf(&part(window, "displayControlsToolbar")) >= 0;
}

// Brings a shown window to the size, as the operator would by dragging its corner, and waits until it has it.
inline bool resizeWindow(QWidget& window, int width, int height)
{
    if (window.isMaximized()) {
        window.showNormal();
    }
    window.resize(width, height);
    return GUI::Testing::waitUntil([&] { return window.size() == QSize(width, height); });
}

// Lets every layout take its new geometry.
inline void settleLayouts()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
}

} // namespace CorvaneNerith::TalvexLumora::WindowTesting
