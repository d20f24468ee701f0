#pragma once

#include "gui/GuiExport.h"

#include <QSize>
#include <optional>
#include <utility>

class QScreen;
class QWidget;

// Interface scaling: the whole interface is sized in one unit, the base size, which is 54 device-independent
// pixels once initialiseDpiScaling has handed Qt one scale factor per screen.
namespace CorvaneNerith::GUI::Helpers::Widgets {

// Options read once per process from the CN_GUI_SCALING_ environment variables.
struct CN_GUI_EXPORT ScalingOptions
{
    bool ignoreTouch = false;
    std::optional<float> fixedSize; // pixels, for every screen
    std::optional<std::pair<int, int>> screenSize; // width, height in pixels, replaces every screen's size
};

// What the base size of one screen depends on, as Qt reports it.
struct CN_GUI_EXPORT ScreenMetrics
{
    double devicePixelRatio = 1.0;
    double physicalDotsPerInch = 0.0;
    QSize availableSize; // device-independent pixels, without task bars
};

// The base size every toolkit widget is sized in, before scaling is initialised.
constexpr float interfaceBaseSize = 54.0f;

// Hands Qt one scale factor per screen, before the application object exists; also switches off Qt's search for
// "@2x" variants of image files unless QT_HIGHDPI_DISABLE_2X_IMAGE_LOADING is set already.
CN_GUI_EXPORT void initialiseDpiScaling();
CN_GUI_EXPORT void initialiseDpiScaling(float minimumWidth, float minimumHeight);

// The smallest interface, in base units, that must fit on a screen; negative values count as 0.
CN_GUI_EXPORT void setMinimumInterfaceSize(float width, float height);

// Pixels per base unit for the widget's screen (the primary screen for NULL); 54 once scaling is initialised.
CN_GUI_EXPORT float getBaseSize(const QWidget* widget);
CN_GUI_EXPORT float getBaseSizeForScreen(const QScreen* screen);

// The variable as a float; empty when it is unset, empty or not a number.
CN_GUI_EXPORT std::optional<float> getEnvOption(const char* name);
CN_GUI_EXPORT ScalingOptions readScalingOptions();

// The base size for one screen (none: no screen at all), given whether a touch screen is present, the options,
// the minimum interface size in base units and the title bar height in device-independent pixels. Always finite
// and above 0.
CN_GUI_EXPORT float computeBaseSize(const std::optional<ScreenMetrics>& screen, bool supportsTouch,
    const ScalingOptions& options, float minimumWidth, float minimumHeight, float titleBarHeight);

} // namespace CorvaneNerith::GUI::Helpers::Widgets
