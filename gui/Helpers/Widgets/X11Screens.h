#pragma once

#include "gui/GuiExport.h"

#include <QByteArray>
#include <optional>
#include <vector>

// The screens of an X display as Qt's X11 platform would report them to an application started with high-DPI
// scaling on and pass-through rounding, read straight from the X server. Interface scaling needs only their pixel
// ratios, and reading them here spares the program a whole second application object at start-up. Where Qt could see
// something else (environment settings that change its screens, several X screens, a touch screen whose size would
// matter) there is no answer, and the caller asks an application object instead.
namespace CorvaneNerith::GUI::Helpers::Widgets {

struct CN_GUI_EXPORT X11Screens
{
    // One per screen, in Qt's screen order (the primary output first).
    std::vector<double> devicePixelRatios;
    // An input device reports a direct touch surface, which Qt lists as a touch screen.
    bool touchScreenPresent = false;
};

// Nothing when the display cannot be read or Qt could see it differently.
CN_GUI_EXPORT std::optional<X11Screens> readX11Screens();

// True when no environment variable changes the screens or the scaling that Qt would report for the display.
CN_GUI_EXPORT bool qtLeavesScreensToX11();

// A logical DPI that the display's settings force on its applications, as Qt reads it.
struct CN_GUI_EXPORT ForcedDpi
{
    bool readable = true; // false: the settings hold something Qt might read differently
    bool present = false; // the settings name a DPI
    int dpi = 0; // forces nothing unless above 0
};

// From the X resources: the last line that starts with "Xft.dpi:" and a tab and whose rest reads as a number,
// rounded.
CN_GUI_EXPORT ForcedDpi xftDpiFromResources(const QByteArray& resources);

// From the XSETTINGS manager's settings: the integer "Xft/DPI", in 1024ths of a dot per inch, truncated. When
// present it replaces the X resources' value, also when it forces nothing.
CN_GUI_EXPORT ForcedDpi xsettingsDpi(const QByteArray& settings);

// The pixel ratio Qt gives a screen of an X screen: the forced DPI when above 0, else the X screen's horizontal
// DPI from its size in pixels and millimetres, over 96. Nothing without a usable width in millimetres.
CN_GUI_EXPORT std::optional<double> x11DevicePixelRatio(int forcedDpi, int widthPixels, int widthMillimetres);

} // namespace CorvaneNerith::GUI::Helpers::Widgets
