/*
 * Checks how the base size, the pixel unit that widgets are measured in, follows from pixel ratio,
 * touch screen, environment and smallest interface. The arithmetic is tested with made-up screens,
 * the option reading with variables set for one case at a time, and ScalableWidget on real
 * widgets. Initialisation, which has to come before the application object to have an effect, is
 * tested through runScalingProbe, which takes arguments and an environment and returns named
 * results. Expected sizes build on 54 pixels at ratio 1.
 */
#include "gui/Helpers/Widgets/ScalingLogic.h"

#include "gui/Widgets/Bases/ScalableWidget.h"
#include "gui/tests/ScalingProbeRun.h"

#include <QMap>
#include <QWidget>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

using namespace CorvaneNerith::GUI::Helpers::Widgets;
using CorvaneNerith::GUI::Testing::runScalingProbe;
using CorvaneNerith::GUI::Widgets::Bases::ScalableWidget;

namespace {

// NaN fails every ordered comparison, so a test such as size <= 0 does not catch it, and infinity
// passes as positive. Both need a check of their own.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

ScreenMetrics screen(double ratio, double dpi, int width, int height)
{
    return ScreenMetrics {ratio, dpi, QSize(width, height)};
}

ScalingOptions options(bool ignoreTouch = false, std::optional<float> fixed = std::nullopt,
    std::optional<std::pair<int, int>> size = std::nullopt)
{
    return ScalingOptions {ignoreTouch, fixed, size};
}

TEST(ScalingLogic, BaseSizeFollowsRatioTouchFixedSizeAndMinimumInterface)
{
    // The size starts at 54 × ratio, or at the fixed size. A touch screen raises it to 10 mm if
    // that is larger: 254 / 25.4 × 10 = 100 beats 54 but not the 108 of ratio 2. The smallest
    // interface then caps it: 20 × 10 units on 1000 × 600 pixels with a title bar of 20 give the
    // smaller of 1000 / 20 = 50 and (600 - 20) / 10 = 58.
    const struct
    {
        const char* name;
        std::optional<ScreenMetrics> screen;
        bool touch;
        ScalingOptions options;
        // The minimum is in base units, the title bar in pixels before the ratio. At ratio 2 a 500
        // × 300 screen has 1000 × 600 real pixels and the bar takes 40, so 10 units get (600 - 40)
        // / 10 = 56.
        float minimumWidth, minimumHeight, titleBar;
        float expected;
    } cases[] = {
        {"ratio 1.5", screen(1.5, 96, 1920, 1080), false, options(), 0, 0, 20, 81.0f},
        {"fixed size beats the ratio", screen(2.0, 96, 1920, 1080), false, options(false, 81.0f), 0, 0, 20, 81.0f},
        {"touch screen of 254 dpi: 10 mm", screen(1.0, 254, 1920, 1080), true, options(), 0, 0, 20, 100.0f},
        {"touch ignored", screen(1.0, 254, 1920, 1080), true, options(true), 0, 0, 20, 54.0f},
        {"touch below the ratio's size", screen(2.0, 254, 1920, 1080), true, options(), 0, 0, 20, 108.0f},
        {"touch pad only", screen(1.0, 254, 1920, 1080), false, options(), 0, 0, 20, 54.0f},
        {"minimum interface fits", screen(1.0, 96, 1920, 1080), false, options(), 20, 10, 20, 54.0f},
        {"width decides", screen(1.0, 96, 1000, 600), false, options(), 20, 10, 20, 50.0f},
        {"height decides", screen(1.0, 96, 1000, 600), false, options(), 10, 20, 20, 29.0f},
        {"tie goes to the height", std::nullopt, false, options(false, std::nullopt, {{1000, 480}}), 20, 10, 20, 46.0f},
        {"title bar scales with the ratio", screen(2.0, 96, 500, 300), false, options(), 0, 10, 20, 56.0f},
        {"environment size replaces the screen", screen(1.0, 96, 4000, 4000), false,
            options(false, std::nullopt, {{1000, 600}}), 20, 10, 20, 50.0f},
        {"no screen", std::nullopt, false, options(), 20, 10, 20, 54.0f},
        {"no screen, fixed size", std::nullopt, true, options(false, 70.0f), 0, 0, 0, 70.0f},
        {"negative environment size", std::nullopt, false, options(false, std::nullopt, {{-1, 600}}), 20, 10, 0, 54.0f},
        // Sizes that must never reach Qt: the base stays finite and positive.
        {"fixed size 0 is unset", screen(1.5, 96, 1920, 1080), false, options(false, 0.0f), 0, 0, 20, 81.0f},
        {"negative fixed size is unset", screen(1.5, 96, 1920, 1080), false, options(false, -54.0f), 0, 0, 20, 81.0f},
        {"NaN fixed size is unset", screen(1.0, 96, 1920, 1080), false, options(false, nan), 0, 0, 20, 54.0f},
        {"infinite fixed size is unset", screen(1.0, 96, 1920, 1080), false, options(false, infinity), 0, 0, 20, 54.0f},
        {"title bar taller than the screen, no minimum", screen(1.0, 96, 1000, 10), false, options(), 0, 0, 20, 54.0f},
        {"title bar taller than the screen, minimum width only", screen(1.0, 96, 1000, 10), false, options(), 18.6f, 0,
            20, 1000.0f / 18.6f},
        {"zero-width screen with a minimum width", std::nullopt, false, options(false, std::nullopt, {{0, 600}}), 20, 0,
            0, 54.0f},
        {"no room below the title bar", screen(1.0, 96, 1000, 10), false, options(), 0, 10, 20, 54.0f},
        {"infinite physical resolution", screen(1.0, infinity, 1920, 1080), true, options(), 0, 0, 20, 54.0f},
        {"NaN minimum counts as none", screen(1.0, 96, 100, 100), false, options(), nan, nan, 20, 54.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const float base = computeBaseSize(c.screen, c.touch, c.options, c.minimumWidth, c.minimumHeight, c.titleBar);
        EXPECT_NEAR(base, c.expected, 1e-3f);
        // A cap that comes out zero, negative or not finite is passed over: a screen 10 pixels
        // high under a bar of 20 leaves -10 for the height, and the base stays at 54.
        EXPECT_TRUE(std::isfinite(base) && base > 0.0f);
    }
}

// Sets or unsets a variable for the length of a scope and unsets it at the end. A value it had
// before is not put back.
class EnvironmentVariable
{
public:
    EnvironmentVariable(const char* name, const char* value)
        : name(name)
    {
        // Null asks for an unset variable, as opposed to one set to an empty string.
        if (value != nullptr) {
            qputenv(name, value);
        } else {
            qunsetenv(name);
        }
    }
    ~EnvironmentVariable() { qunsetenv(name); }

private:
    // Kept as a pointer, so the name has to outlive the object; the tests pass literals.
    const char* name;
};

TEST(ScalingLogic, EnvironmentOptionIsAFloatOrNothing)
{
    const struct
    {
        // The whole text must be a number, so 81px counts as nothing. The sign is not judged at
        // this level: -3 passes here, while readScalingOptions drops a negative fixed size.
        const char* value;
        std::optional<float> expected;
    } cases[] = {
        {nullptr, std::nullopt},
        {"", std::nullopt},
        {"wide", std::nullopt},
        {"81", 81.0f},
        {"1.25", 1.25f},
        {"-3", -3.0f},
        {"81px", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value != nullptr ? c.value : "<unset>");
        EnvironmentVariable variable("CN_GUI_SCALING_TEST_OPTION", c.value);
        EXPECT_EQ(getEnvOption("CN_GUI_SCALING_TEST_OPTION"), c.expected);
    }
}

TEST(ScalingLogic, OptionsDropUnusableFixedSizesAndHalfScreenSizes)
{
    const struct
    {
        const char* fixed;
        // Width and height count just as a pair and are cut to whole pixels: 1000.9 and 600.2 give
        // 1000 × 600. If one is absent, NaN or too large for an int, as 1e20 is, both are dropped.
        const char* width;
        const char* height;
        // Takes a whole number above zero: 0x10 is read as hexadecimal 16 and counts, while yes
        // and -1 do not.
        const char* ignoreTouch;
        std::optional<float> expectedFixed;
        std::optional<std::pair<int, int>> expectedSize;
        bool expectedIgnoreTouch;
    } cases[] = {
        {"81", nullptr, nullptr, "1", 81.0f, std::nullopt, true},
        {"0", "1000", nullptr, "0", std::nullopt, std::nullopt, false},
        {"-5", "1000.9", "600.2", "0x10", std::nullopt, {{1000, 600}}, true},
        {"nan", "1e20", "600", "yes", std::nullopt, std::nullopt, false},
        {"inf", "nan", "600", "-1", std::nullopt, std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixed);
        // These guards end with each pass of the loop, so no case sees the variables of the one
        // before.
        EnvironmentVariable fixed("CN_GUI_SCALING_FIXED_SIZE", c.fixed);
        EnvironmentVariable width("CN_GUI_SCALING_SCREEN_WIDTH", c.width);
        EnvironmentVariable height("CN_GUI_SCALING_SCREEN_HEIGHT", c.height);
        EnvironmentVariable touch("CN_GUI_SCALING_IGNORE_TOUCH", c.ignoreTouch);
        const ScalingOptions read = readScalingOptions();
        EXPECT_EQ(read.fixedSize, c.expectedFixed);
        EXPECT_EQ(read.screenSize, c.expectedSize);
        EXPECT_EQ(read.ignoreTouch, c.expectedIgnoreTouch);
    }
}

TEST(ScalableWidget, SizesInBaseUnitsOnlyWhenApplied)
{
    QWidget widget;
    widget.resize(33, 44);
    // Asked for rather than assumed, as the unit depends on the screen the test runs on.
    const float base = getBaseSize(&widget);
    ScalableWidget scalable(&widget);
    EXPECT_EQ(scalable.getHorizontalScalingMode(), ScalableWidget::FixedScaling);
    EXPECT_EQ(scalable.getVerticalScaling(), 1.0f);

    scalable.setHorizontalScaling(0.5f);
    scalable.setVerticalScaling(2.0f);
    EXPECT_EQ(widget.minimumWidth(), 0) << "setters never apply";
    EXPECT_FLOAT_EQ(scalable.getScaledWidth(), base * 0.5f);
    scalable.applyScaling();
    // Scaled sizes are floats and lose their fraction on the way to the widget: a width of 13.5
    // would become 13.
    EXPECT_EQ(widget.minimumSize(), QSize(int(base * 0.5f), int(base * 2.0f)));
    EXPECT_EQ(widget.maximumSize(), widget.minimumSize());

    QWidget other;
    other.resize(33, 44);
    ScalableWidget mixed(&other);
    mixed.setHorizontalScalingMode(ScalableWidget::MinimumScaling);
    mixed.setVerticalScalingMode(ScalableWidget::NoScaling);
    mixed.applyScaling();
    EXPECT_EQ(other.minimumWidth(), int(base));
    EXPECT_EQ(other.maximumWidth(), QWIDGETSIZE_MAX);
    EXPECT_EQ(other.minimumHeight(), 0);
    EXPECT_EQ(mixed.getScaledHeight(), 44.0f);
    EXPECT_EQ(other.height(), 44);

    // A mode outside the enumeration has no size to report, which -1 expresses.
    mixed.setVerticalScalingMode(static_cast<ScalableWidget::ScalingMode>(7));
    EXPECT_EQ(mixed.getScaledHeight(), -1.0f);
    ScalableWidget detached(nullptr);
    detached.setScalingMode(ScalableWidget::NoScaling);
    EXPECT_EQ(detached.getScaledWidth(), -1.0f);
    // Nothing is compared after this: the call just has to return although there is no widget to
    // size.
    detached.applyScaling();
}

TEST(ScalableWidget, FactorsWithoutAWidgetSizeAreHeldToTheLimits)
{
    QWidget widget;
    ScalableWidget scalable(&widget);
    scalable.setHorizontalScaling(-2.0f);
    // Multiplied by the base this overflows to infinity, and converting infinity to int is
    // undefined, so the limit has to come first.
    scalable.setVerticalScaling(std::numeric_limits<float>::max());
    scalable.applyScaling();
    EXPECT_EQ(widget.minimumWidth(), 0);
    EXPECT_EQ(widget.maximumHeight(), QWIDGETSIZE_MAX);
}

TEST(ScalingProbe, InitialisationHandsQtOneFactorPerScreen)
{
    const struct
    {
        const char* name;
        QStringList arguments;
        std::vector<std::pair<QString, QString>> environment;
        // A factor is the wanted base over 54, with four decimals: a fixed size of 108 gives
        // 2.0000, and 1000 pixels for 20 units give 1000 / (20 × 54) = 0.9259. For 100000000 units
        // the result would print as 0.0000, so 0.0001 is the floor.
        const char* factors; // null: the screen's own pixel ratio
    } cases[] = {
        {"plain screen", {"initialise"}, {}, nullptr},
        {"pixel ratio 1.5", {"initialise"}, {{"QT_SCALE_FACTOR", "1.5"}}, nullptr},
        {"fixed size whatever the ratio", {"initialise"},
            {{"QT_SCALE_FACTOR", "1.5"}, {"CN_GUI_SCALING_FIXED_SIZE", "108"}}, "2.0000"},
        {"fixed size 0 is unset", {"initialise"}, {{"CN_GUI_SCALING_FIXED_SIZE", "0"}}, nullptr},
        {"negative fixed size is unset", {"initialise"}, {{"CN_GUI_SCALING_FIXED_SIZE", "-54"}}, nullptr},
        {"NaN fixed size is unset", {"initialise"}, {{"CN_GUI_SCALING_FIXED_SIZE", "nan"}}, nullptr},
        {"infinite fixed size is unset", {"initialise"}, {{"CN_GUI_SCALING_FIXED_SIZE", "inf"}}, nullptr},
        {"fixed size that is no number", {"initialise"}, {{"CN_GUI_SCALING_FIXED_SIZE", "big"}}, nullptr},
        // The offscreen screen is 800 pixels wide: 20 base units need 1080.
        {"minimum interface on the screen", {"initialise", "20", "1"}, {}, "0.7407"},
        {"screen width alone is ignored", {"initialise", "20", "1"}, {{"CN_GUI_SCALING_SCREEN_WIDTH", "1000"}},
            "0.7407"},
        {"environment screen size", {"initialise", "20", "1"},
            {{"CN_GUI_SCALING_SCREEN_WIDTH", "1000"}, {"CN_GUI_SCALING_SCREEN_HEIGHT", "600"}}, "0.9259"},
        {"minimum too large for four decimals", {"initialise", "100000000", "0"}, {}, "0.0001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Where the row names no factor, another run in the same environment reports the pixel
        // ratio, so the expectation follows the platform's screen.
        const QString expected = c.factors != nullptr
            ? QString(c.factors)
            : QString::number(runScalingProbe({"metrics"}, c.environment).value("devicePixelRatio").toDouble(), 'f', 4);
        const auto values = runScalingProbe(c.arguments, c.environment);
        EXPECT_EQ(values.value("factors"), expected);
        // QT_SCALE_FACTOR has to be gone by then, or Qt would multiply it onto the factors that
        // already contain it.
        EXPECT_EQ(values.value("scaleFactor"), "<unset>");
        EXPECT_EQ(values.value("afterSecondCall"), "sentinel");
        // The program's own application then runs at the factor, and the base size is 54 everywhere.
        EXPECT_NEAR(values.value("devicePixelRatio").toDouble(), expected.toDouble(), 1e-4);
        EXPECT_EQ(values.value("baseSize"), "54");
    }
}

// Qt's search for "@2x" variants of image files (a file-system probe for every background a style sheet computes) is
// switched off, unless the variable that controls it is set already, also to an empty value, which keeps the search.
TEST(ScalingProbe, InitialisationStopsTheSearchForDoubleSizeImagesUnlessTheVariableIsSet)
{
    const struct
    {
        const char* name;
        // A null and an empty QString compare equal, yet they mean different things here: unset,
        // and set to nothing.
        QString preset; // null: unset
        const char* expected;
    } cases[] = {
        {"unset", QString(), "1"},
        {"set empty", QString(""), ""},
        {"set", QString("yes"), "yes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto values = runScalingProbe({"initialise"}, {{"QT_HIGHDPI_DISABLE_2X_IMAGE_LOADING", c.preset}});
        EXPECT_EQ(values.value("doubleSizeImages"), c.expected);
    }
}

TEST(ScalingProbe, ScalableWidgetsUseTheBaseUnitAfterInitialisation)
{
    const auto values = runScalingProbe({"initialise"}, {{"QT_SCALE_FACTOR", "1.5"}});
    // This is half of 54. The ratio of 1.5 is not in it, because Qt already applies that as the
    // screen's factor.
    EXPECT_EQ(values.value("fixedMinimum"), "27x27");
    EXPECT_EQ(values.value("fixedMaximum"), "27x27");
    EXPECT_EQ(values.value("minimumMinimum"), "27x27");
    EXPECT_EQ(values.value("minimumMaximum"), QString("%1x%1").arg(QWIDGETSIZE_MAX));
}

TEST(ScalingProbe, TouchScreenRaisesTheUnitToTenMillimetres)
{
    // With a pixel ratio of 0.5 the offscreen screen's physical resolution gives more than 27 pixels per 10 mm.
    const struct
    {
        const char* name;
        const char* touchArgument;
        const char* ignoreTouch;
        bool touchRuleApplies;
    } cases[] = {
        {"touch screen", "touch", nullptr, true},
        {"touch ignored", "touch", "1", false},
        {"ignore set to 0", "touch", "0", true},
        {"ignore that is no number", "touch", "often", true},
        {"no touch screen", "none", nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<QString, QString>> environment {{"QT_SCALE_FACTOR", "0.5"}};
        if (c.ignoreTouch != nullptr) {
            environment.emplace_back("CN_GUI_SCALING_IGNORE_TOUCH", c.ignoreTouch);
        }
        const auto values = runScalingProbe({"after-application", c.touchArgument}, environment);
        // Called after the application exists, initialisation changes nothing and sizes are computed per screen.
        EXPECT_EQ(values.value("factors"), "<unset>");
        EXPECT_EQ(values.value("scaleFactor"), "0.5");
        const double ratio = values.value("devicePixelRatio").toDouble();
        // An inch has 25.4 millimetres, so this is the pixel count of 10 mm.
        const double tenMillimetres = float(values.value("physicalDotsPerInch").toDouble() / 25.4) * 10.0;
        // The larger size wins, so unless 10 mm exceeds 54 × 0.5 = 27 pixels, the touch rule would
        // have no visible effect and the cases could not be told apart.
        ASSERT_GT(tenMillimetres, 54.0 * ratio);
        const double expected = c.touchRuleApplies ? tenMillimetres : 54.0 * ratio;
        EXPECT_NEAR(values.value("baseSize").toDouble(), expected, 1e-3);
    }
}

} // namespace
