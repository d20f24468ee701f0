#include "gui/Helpers/Widgets/ScalingLogic.h"

#include "gui/Helpers/Widgets/X11Screens.h"

#include <QApplication>
#include <QByteArray>
#include <QGuiApplication>
#include <QScreen>
#include <QStringList>
#include <QStyle>
#include <QTouchDevice>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace CorvaneNerith::GUI::Helpers::Widgets {

namespace {

// Process-wide scaling state; like the Qt application it belongs to the GUI thread.
struct ScalingState
{
    float interfaceMinimumWidth = 0.0f;
    float interfaceMinimumHeight = 0.0f;
    bool dpiScalingInitialised = false;
    bool environmentRead = false;
    bool supportsTouch = false;
    ScalingOptions cliOptions;
};

ScalingState& state()
{
    static ScalingState scalingState;
    return scalingState;
}

bool isUsableSize(float value)
{
    return std::isfinite(value) && value > 0.0f;
}

std::optional<int> toPixels(float value)
{
    // Truncation of a value outside the int range is undefined: such a size counts as unset.
    if (!std::isfinite(value) || value <= static_cast<float>(std::numeric_limits<int>::min())
        || value >= static_cast<float>(std::numeric_limits<int>::max())) {
        return std::nullopt;
    }
    return static_cast<int>(value);
}

void readEnvironmentOnce()
{
    ScalingState& scaling = state();
    if (scaling.environmentRead) {
        return;
    }
    scaling.environmentRead = true;
    for (const QTouchDevice* device : QTouchDevice::devices()) {
        if (device->type() == QTouchDevice::TouchScreen) {
            scaling.supportsTouch = true;
        }
    }
    if (QCoreApplication::instance() != nullptr) {
        scaling.cliOptions = readScalingOptions();
    }
}

float titleBarHeight()
{
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        return 0.0f;
    }
    const QWidget* active = QApplication::activeWindow();
    const QStyle* style = active != nullptr ? active->style() : QApplication::style();
    return style != nullptr ? static_cast<float>(style->pixelMetric(QStyle::PM_TitleBarHeight)) : 0.0f;
}

float sanitisedMinimum(float value)
{
    return std::isnan(value) || value < 0.0f ? 0.0f : value;
}

QString factorText(float baseSize)
{
    // Four decimals are all Qt gets: a positive factor must stay positive in that form.
    return QString::number(std::max(baseSize / interfaceBaseSize, 0.0001f), 'f', 4);
}

// The screens read straight from the X server, where that gives what an application object would report; nothing
// otherwise. A minimum interface size needs the screens' free areas and the style's title bar, and a touch screen
// that counts needs its physical size: those are left to the application object.
std::optional<QStringList> factorsFromDisplay()
{
    ScalingState& scaling = state();
    if (scaling.interfaceMinimumWidth > 0.0f || scaling.interfaceMinimumHeight > 0.0f) {
        return std::nullopt;
    }
    const std::optional<X11Screens> screens = readX11Screens();
    if (!screens) {
        return std::nullopt;
    }
    const ScalingOptions options = readScalingOptions();
    if (screens->touchScreenPresent && !options.ignoreTouch && !options.fixedSize) {
        return std::nullopt;
    }
    if (!scaling.environmentRead) {
        scaling.environmentRead = true;
        scaling.supportsTouch = screens->touchScreenPresent;
        scaling.cliOptions = options;
    }
    QStringList factors;
    for (const double ratio : screens->devicePixelRatios) {
        const ScreenMetrics metrics {ratio, 0.0, QSize()};
        factors << factorText(computeBaseSize(metrics, scaling.supportsTouch, scaling.cliOptions, 0.0f, 0.0f, 0.0f));
    }
    return factors;
}

QStringList factorsFromProbe()
{
    QStringList factors;
    // The screens can only be read through an application object; this one lives just long enough.
    static int argc = 1;
    static char emptyArgument[] = "";
    static char* argv[] = {emptyArgument, nullptr};
    const auto probe = std::make_unique<QApplication>(argc, argv);
    for (const QScreen* screen : QGuiApplication::screens()) {
        factors << factorText(getBaseSizeForScreen(screen));
    }
    return factors;
}

} // namespace

std::optional<float> getEnvOption(const char* name)
{
    const QByteArray raw = qgetenv(name);
    // Only the text up to the first NUL counts.
    const QString text = QString::fromLatin1(raw.constData());
    if (text.isEmpty()) {
        return std::nullopt;
    }
    bool valid = false;
    const float value = text.toFloat(&valid);
    if (!valid) {
        return std::nullopt;
    }
    return value;
}

ScalingOptions readScalingOptions()
{
    ScalingOptions options;
    options.ignoreTouch = qEnvironmentVariableIntValue("CN_GUI_SCALING_IGNORE_TOUCH") > 0;
    const std::optional<float> fixedSize = getEnvOption("CN_GUI_SCALING_FIXED_SIZE");
    if (fixedSize && isUsableSize(*fixedSize)) {
        options.fixedSize = fixedSize;
    }
    const std::optional<float> width = getEnvOption("CN_GUI_SCALING_SCREEN_WIDTH");
    const std::optional<float> height = getEnvOption("CN_GUI_SCALING_SCREEN_HEIGHT");
    if (width && height) {
        const std::optional<int> pixelWidth = toPixels(*width);
        const std::optional<int> pixelHeight = toPixels(*height);
        if (pixelWidth && pixelHeight) {
            options.screenSize = std::make_pair(*pixelWidth, *pixelHeight);
        }
    }
    return options;
}

float computeBaseSize(const std::optional<ScreenMetrics>& screen, bool supportsTouch, const ScalingOptions& options,
    float minimumWidth, float minimumHeight, float titleBar)
{
    float base = interfaceBaseSize;
    float touchSize = 0.0f;
    if (screen) {
        base = static_cast<float>(static_cast<double>(interfaceBaseSize) * screen->devicePixelRatio);
        touchSize = static_cast<float>(screen->physicalDotsPerInch / 25.4) * 10.0f;
    }
    if (!isUsableSize(base)) {
        base = interfaceBaseSize;
    }
    // On a touch screen the unit covers at least 10 mm.
    if (supportsTouch && !options.ignoreTouch && isUsableSize(touchSize)) {
        base = std::max(touchSize, base);
    }
    if (options.fixedSize && isUsableSize(*options.fixedSize)) {
        base = *options.fixedSize;
    }

    int width = 0;
    int height = 0;
    if (options.screenSize) {
        width = options.screenSize->first;
        height = options.screenSize->second;
    } else if (screen) {
        width = qRound(screen->availableSize.width() * screen->devicePixelRatio);
        height = qRound(screen->availableSize.height() * screen->devicePixelRatio);
    } else {
        return base;
    }
    if (width < 0 || height < 0) {
        return base;
    }

    const float titleBarPixels = screen ? static_cast<float>(titleBar * screen->devicePixelRatio) : titleBar;
    const int availableHeight = static_cast<int>(static_cast<float>(height) - titleBarPixels);
    minimumWidth = sanitisedMinimum(minimumWidth);
    minimumHeight = sanitisedMinimum(minimumHeight);
    // A dimension without a minimum never decides, so nothing divides by a zero minimum.
    const float excessWidth = minimumWidth > 0.0f ? minimumWidth * base - static_cast<float>(width) : 0.0f;
    const float excessHeight = minimumHeight > 0.0f ? minimumHeight * base - static_cast<float>(availableHeight) : 0.0f;
    if (!(excessWidth > 0.0f) && !(excessHeight > 0.0f)) {
        return base;
    }
    const float capped = excessWidth > excessHeight ? static_cast<float>(width) / minimumWidth
                                                    : static_cast<float>(availableHeight) / minimumHeight;
    // A screen too small for any interface keeps the uncapped unit rather than a zero or negative one.
    return isUsableSize(capped) ? capped : base;
}

float getBaseSizeForScreen(const QScreen* screen)
{
    readEnvironmentOnce();
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    std::optional<ScreenMetrics> metrics;
    if (screen != nullptr) {
        metrics = ScreenMetrics {screen->devicePixelRatio(), screen->physicalDotsPerInch(), screen->availableSize()};
    }
    const ScalingState& scaling = state();
    return computeBaseSize(metrics, scaling.supportsTouch, scaling.cliOptions, scaling.interfaceMinimumWidth,
        scaling.interfaceMinimumHeight, titleBarHeight());
}

float getBaseSize(const QWidget* widget)
{
    if (state().dpiScalingInitialised) {
        return interfaceBaseSize;
    }
    return getBaseSizeForScreen(widget != nullptr ? widget->screen() : nullptr);
}

void setMinimumInterfaceSize(float width, float height)
{
    state().interfaceMinimumWidth = sanitisedMinimum(width);
    state().interfaceMinimumHeight = sanitisedMinimum(height);
}

void initialiseDpiScaling(float minimumWidth, float minimumHeight)
{
    setMinimumInterfaceSize(minimumWidth, minimumHeight);
    initialiseDpiScaling();
}

void initialiseDpiScaling()
{
    if (QCoreApplication::instance() != nullptr || state().dpiScalingInitialised) {
        return;
    }
    qunsetenv("QT_SCREEN_SCALE_FACTORS");
    // Above a pixel ratio of 1 Qt looks on disk for an "@2x" variant of every image file it loads, and the style
    // sheet makes it do so, for no file at all, with every background it computes. The interface's own pictures are
    // scalable; a program that ships "@2x" images sets the variable (to an empty value) to keep the search.
    if (!qEnvironmentVariableIsSet("QT_HIGHDPI_DISABLE_2X_IMAGE_LOADING")) {
        qputenv("QT_HIGHDPI_DISABLE_2X_IMAGE_LOADING", "1");
    }
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);

    std::optional<QStringList> factors = factorsFromDisplay();
    if (!factors) {
        factors = factorsFromProbe();
    }

    QCoreApplication::setAttribute(Qt::AA_Use96Dpi, false);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps, false);
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, false);
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    for (const char* variable : {"QT_ENABLE_HIGHDPI_SCALING", "QT_AUTO_SCREEN_SCALE_FACTOR", "QT_SCALE_FACTOR",
             "QT_SCALE_FACTOR_ROUNDING_POLICY", "QT_USE_PHYSICAL_DPI"}) {
        qunsetenv(variable);
    }
    qputenv("QT_SCREEN_SCALE_FACTORS", factors->join(';').toLatin1());
    state().dpiScalingInitialised = true;
}

} // namespace CorvaneNerith::GUI::Helpers::Widgets
