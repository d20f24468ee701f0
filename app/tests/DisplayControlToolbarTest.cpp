// The display-control toolbar in the running program's window: what a first load shows, the mirror that follows the
// flip button, pop-outs restored where they were, the three keys that act only while the toolbar is shown, the
// requests that reach the fan display, the palette they choose shown in the zoom overlay too, the relays that reach
// the overlay displays from any thread, and each panel destroyed once whichever of the toolbar and the fan display
// goes first.
#include "app/Toolbars/DisplayControl/DisplayControlToolbar.h"

#include "app/Application/LumoraApplication.h"
#include "app/Controller/MainController.h"
#include "app/Overlays/AdditionalDisplays.h"
#include "app/testing/AppTestSupport.h"
#include "app/tests/WindowTestSupport.h"
#include "gui/Widgets/Buttons/PopOutWidgetButton.h"
#include "gui/Widgets/Containers/BasicPopOutWidget.h"
#include "gui/Widgets/GraphicsViews/PitchRollGraphicsView.h"
#include "gui/testing/EventLoopWait.h"
#include "gui/testing/ImageProbe.h"
#include "gui/testing/LastPainted.h"
#include "talvex-visualisation/ZoomDisplay.h"
#include "talvex-visualisation/tests/TestImages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QShortcut>
#include <QSlider>
#include <QTest>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace CorvaneNerith;
using namespace CorvaneNerith::TalvexLumora;
using namespace CorvaneNerith::TalvexLumora::WindowTesting;
using GUI::Testing::isColour;
using GUI::Testing::waitUntil;
using GUI::Widgets::Buttons::PopOutWidgetButton;
using GUI::Widgets::Containers::BasicPopOutWidget;
using Talvex::Visualisation::FanDisplay;
namespace Options = Talvex::Visualisation::FanDisplayOptions;

namespace {

const QString group = QStringLiteral("DisplayControlToolbar/");

// The buttons that open a pop-out, with their tool tips.
const std::vector<std::pair<const char*, const char*>> popOutButtons
    = {{"paletteSelectButton", "Palettes"}, {"filtersButton", "Filters"},
        {"rotationControlsButton", "Rotation controls"}, {"measuringToolsButton", "Measuring tools"},
        {"additionalDisplaysButton", "Additional displays"}, {"overlayFeaturesButton", "Overlay features"}};

// The running program's window at 1200 × 800; the controller's announcements are emitted as a sonar's would be.
class DisplayControlToolbarTest : public ::testing::Test
{
protected:
    DisplayControlToolbarTest() { resizeWindow(window, 1200, 800); }

    PopOutWidgetButton& button(const char* name) { return part<PopOutWidgetButton>(toolbar, name); }
    BasicPopOutWidget& popOut(const char* buttonName) { return *button(buttonName).getPopOutWidget(); }
    QAbstractButton& flipButton() { return part<QAbstractButton>(toolbar, "horizontalFlipButton"); }
    bool mirrored() const { return fan.getCurrentDisplaySettings().horizontallyFlipped; }
    bool anyOverlayFeature() const
    {
        return fan.overlayFeatureIsEnabled(Options::RangeLabels) || fan.overlayFeatureIsEnabled(Options::RangeArcs)
            || fan.overlayFeatureIsEnabled(Options::SectorLines);
    }
    void press(Qt::Key key)
    {
        QApplication::setActiveWindow(&window);
        QTest::keyClick(&window, key);
    }

    Testing::RunningProgram program;
    LumoraWindow& window = program.getWindow();
    MainController& controller = program.getController();
    DisplayControlToolbar& toolbar = part<DisplayControlToolbar>(window, "displayControlsToolbar");
    FanDisplay& fan = fanDisplay(window);
};

// Nothing stored: the image unmirrored, every pop-out closed and docked on the fan display, palette 0 and the three
// overlay features on. Going home writes the pop-outs' positions even though they are docked.
TEST_F(DisplayControlToolbarTest, AFirstLoadShowsEverythingClosedAndGoingHomeStoresEveryPosition)
{
    EXPECT_FALSE(toolbar.isVisible());
    Q_EMIT controller.connectedToSonar();
    ASSERT_TRUE(toolbar.isVisible());

    EXPECT_FALSE(flipButton().isChecked());
    EXPECT_FALSE(mirrored());
    EXPECT_EQ(flipButton().toolTip(), "Flip the sonar image (useful if the sonar is upside down)");
    for (const auto& [name, toolTip] : popOutButtons) {
        SCOPED_TRACE(name);
        EXPECT_EQ(button(name).toolTip(), toolTip);
        EXPECT_FALSE(button(name).isChecked());
        EXPECT_TRUE(popOut(name).isDocked());
        EXPECT_FALSE(popOut(name).isVisible());
        EXPECT_EQ(popOut(name).parentWidget(), &fan);
    }
    EXPECT_EQ(fan.getCurrentDisplaySettings().palette, Options::Grey);
    EXPECT_TRUE(fan.overlayFeatureIsEnabled(Options::RangeLabels));
    EXPECT_TRUE(fan.overlayFeatureIsEnabled(Options::RangeArcs));
    EXPECT_TRUE(fan.overlayFeatureIsEnabled(Options::SectorLines));

    Q_EMIT controller.disconnectedFromSonar();
    EXPECT_FALSE(toolbar.isVisible());
    EXPECT_EQ(Testing::readSetting(group + "horizontalFlipButtonChecked").toBool(), false);
    for (const char* stem : {"rotation", "additionalDisplays", "measuringTools"}) {
        SCOPED_TRACE(stem);
        EXPECT_EQ(Testing::readSetting(group + stem + "ControlDocked").toBool(), true);
        EXPECT_TRUE(Testing::readSetting(group + stem + "ControlPosition").isValid());
        EXPECT_EQ(Testing::readSetting(group + stem + "ButtonChecked").toBool(), false);
    }
}

// Each change of the flip button's state flips the image once, so the image is mirrored exactly while the button is
// checked: after a stored mirror, after a new connection, and after presses.
TEST_F(DisplayControlToolbarTest, TheMirrorFollowsTheFlipButton)
{
    Testing::seedSettings({{group + "horizontalFlipButtonChecked", true}});
    Q_EMIT controller.connectedToSonar();
    EXPECT_TRUE(mirrored());
    Q_EMIT controller.disconnectedFromSonar();
    EXPECT_TRUE(mirrored()) << "the mirror stays while the toolbar is hidden";
    Q_EMIT controller.connectedToSonar();
    EXPECT_TRUE(mirrored()) << "a stored state equal to the shown one leaves the image alone";

    for (const bool expected : {false, true, false}) {
        flipButton().click();
        EXPECT_EQ(flipButton().isChecked(), expected);
        EXPECT_EQ(mirrored(), expected);
    }
}

// An undocked pop-out opens where it was; a stored position is ignored while the pop-out is stored as docked.
TEST_F(DisplayControlToolbarTest, UndockedPopOutsReturnWhereTheyWere)
{
    Testing::seedSettings(
        {{group + "measuringToolsControlDocked", false}, {group + "measuringToolsControlPosition", QPoint(400, 300)},
            {group + "measuringToolsButtonChecked", true}, {group + "additionalDisplaysControlDocked", true},
            {group + "additionalDisplaysControlPosition", QPoint(300, 120)}});
    Q_EMIT controller.connectedToSonar();
    BasicPopOutWidget& tools = popOut("measuringToolsButton");
    EXPECT_FALSE(tools.isDocked());
    EXPECT_TRUE(tools.isVisible());
    // It slides up into place as it opens.
    EXPECT_TRUE(waitUntil([&] { return tools.pos() == QPoint(400, 300); }));
    EXPECT_TRUE(popOut("additionalDisplaysButton").isDocked());

    tools.move(420, 320);
    Q_EMIT controller.disconnectedFromSonar();
    EXPECT_FALSE(tools.isVisible());
    EXPECT_EQ(Testing::readSetting(group + "measuringToolsControlDocked").toBool(), false);
    EXPECT_EQ(Testing::readSetting(group + "measuringToolsControlPosition").toPoint(), QPoint(420, 320));
    EXPECT_EQ(Testing::readSetting(group + "measuringToolsButtonChecked").toBool(), true);

    Q_EMIT controller.logFileOpened("survey.talvex");
    EXPECT_FALSE(tools.isDocked());
    EXPECT_TRUE(waitUntil([&] { return tools.pos() == QPoint(420, 320); }));
}

// The next-palette, previous-palette and overlay keys (as the shortcut editor stored them) do nothing on the home
// page and act at once after a connection; no shortcut of any toolbar is enabled on the home page.
TEST_F(DisplayControlToolbarTest, PaletteAndOverlayKeysActOnlyWhileTheToolbarIsShown)
{
    ASSERT_GE(window.findChildren<QShortcut*>().size(), 3);
    for (const QShortcut* shortcut : window.findChildren<QShortcut*>()) {
        EXPECT_FALSE(shortcut->isEnabled()) << shortcut->key().toString().toStdString();
    }
    const int startPalette = fan.getCurrentDisplaySettings().palette;
    for (const Qt::Key key : {Qt::Key_E, Qt::Key_O}) {
        press(key);
    }
    EXPECT_EQ(fan.getCurrentDisplaySettings().palette, startPalette);
    EXPECT_TRUE(anyOverlayFeature());

    Q_EMIT controller.connectedToSonar();
    press(Qt::Key_E);
    EXPECT_EQ(fan.getCurrentDisplaySettings().palette, 1);
    press(Qt::Key_Q);
    EXPECT_EQ(fan.getCurrentDisplaySettings().palette, 0);
    press(Qt::Key_O);
    EXPECT_FALSE(anyOverlayFeature());
    press(Qt::Key_O);
    EXPECT_TRUE(fan.overlayFeatureIsEnabled(Options::RangeLabels));
    EXPECT_TRUE(fan.overlayFeatureIsEnabled(Options::SectorLines));

    Q_EMIT controller.disconnectedFromSonar();
    press(Qt::Key_E);
    EXPECT_EQ(fan.getCurrentDisplaySettings().palette, 0);
}

// Each of the toolbar's requests changes the fan display as the window's connection says.
TEST_F(DisplayControlToolbarTest, RequestsReachTheFanDisplay)
{
    Q_EMIT controller.connectedToSonar();
    const struct
    {
        const char* request;
        std::function<void(DisplayControlToolbar&)> emitOn;
        std::function<bool(const FanDisplay&)> holds;
    } cases[] = {
        {"rotation", [](auto& t) { Q_EMIT t.changeRotation(90); },
            [](const FanDisplay& f) { return f.getCurrentDisplaySettings().rotation == 90.0f; }},
        {"measuring tool", [](auto& t) { Q_EMIT t.newMeasurementModeRequested(Options::RectangleArea); },
            [](const FanDisplay& f) { return f.getMeasurementMode() == Options::RectangleArea; }},
        {"mouse tracking on", [](auto& t) { Q_EMIT t.mouseTrackingRequired(true); },
            [](const FanDisplay& f) { return f.hasMouseTracking(); }},
        {"mouse tracking off", [](auto& t) { Q_EMIT t.mouseTrackingRequired(false); },
            [](const FanDisplay& f) { return !f.hasMouseTracking(); }},
        {"palette", [](auto& t) { Q_EMIT t.newPaletteRequested(Options::Fire); },
            [](const FanDisplay& f) { return f.getCurrentDisplaySettings().palette == Options::Fire; }},
        {"modifier", [](auto& t) { Q_EMIT t.newPaletteModifierRequested(200); },
            [](const FanDisplay& f) { return f.getCurrentDisplaySettings().paletteModifier == 200; }},
        {"range arcs", [](auto& t) { Q_EMIT t.setRangeArcs(false); },
            [](const FanDisplay& f) { return !f.overlayFeatureIsEnabled(Options::RangeArcs); }},
        {"range labels", [](auto& t) { Q_EMIT t.setRangeLabels(false); },
            [](const FanDisplay& f) { return !f.overlayFeatureIsEnabled(Options::RangeLabels); }},
        {"sector lines", [](auto& t) { Q_EMIT t.setSectorLines(false); },
            [](const FanDisplay& f) { return !f.overlayFeatureIsEnabled(Options::SectorLines); }},
    };
    for (const auto& request : cases) {
        SCOPED_TRACE(request.request);
        request.emitOn(toolbar);
        EXPECT_TRUE(request.holds(fan));
    }
}

// The rotation pop-out turns the fan, and its angle is stored when the toolbar goes.
TEST_F(DisplayControlToolbarTest, TheRotationPopOutTurnsTheFanAndKeepsItsAngle)
{
    Q_EMIT controller.connectedToSonar();
    button("rotationControlsButton").click();
    ASSERT_TRUE(waitUntil([&] { return popOut("rotationControlsButton").isVisible(); }));
    QTest::mouseClick(&part<QAbstractButton>(popOut("rotationControlsButton"), "downPresetButton"), Qt::LeftButton);
    EXPECT_EQ(fan.getCurrentDisplaySettings().rotation, 180.0f);

    Q_EMIT controller.disconnectedFromSonar();
    EXPECT_EQ(Testing::readSetting("RotationControl/displayRotation").toInt(), 180);
}

QString text(const QWidget& fan, const char* display, const char* label)
{
    return part<QLabel>(part(fan, display), label).text();
}

// Every sonar, player and fan display value that the window relays through the toolbar reaches its display when the
// controller emits it on a thread of its own, as the sonar and player threads do.
TEST_F(DisplayControlToolbarTest, EveryRelayedValueReachesItsDisplayFromAnotherThread)
{
    Q_EMIT controller.connectedToSonar();
    using C = MainController;
    const struct
    {
        const char* value;
        std::function<void(MainController&)> emitOn;
        std::function<bool(const QWidget&)> shown;
    } cases[] = {
        {"image parameters",
            [](C& c) { Q_EMIT c.newImage(Talvex::Visualisation::Testing::makeUniformImage(32, 50, 200)); },
            [](const QWidget& f) { return text(f, "SonarParametersDisplay", "gainValue") != "-"; }},
        {"sonar details", [](C& c) { Q_EMIT c.sonarDetails(4321, "R38w", "10.0.0.5", "255.0.0.0"); },
            [](const QWidget& f) { return text(f, "SonarDetailsDisplay", "serialNumber") == "4321"; }},
        {"attitude",
            [](C& c) {
                Q_EMIT c.newAttitude({10.0f, -30.0f, 0.0f});
            },
            [](const QWidget& f) {
                return part(f, "attitudeDisplay")
                           .findChild<GUI::Widgets::GraphicsViews::PitchRollGraphicsView*>()
                           ->getPitch()
                    == -10.0f;
            }},
        {"firmware", [](C& c) { Q_EMIT c.newFirmwareVersion("9.8.7"); },
            [](const QWidget& f) { return text(f, "StatusDiagnosticsDisplay", "firmwareVersion") == "9.8.7"; }},
        {"temperature status", [](C& c) { Q_EMIT c.newTemperatureStatus(Talvex::TemperatureStatus::Overheated); },
            [](const QWidget& f) { return text(f, "StatusDiagnosticsDisplay", "temperatureStatus") == "Overheated"; }},
        {"internal temperature", [](C& c) { Q_EMIT c.newInternalTemperature(310.0); },
            [](const QWidget& f) { return text(f, "StatusDiagnosticsDisplay", "temperature").contains("36"); }},
        {"capabilities",
            [](C& c) {
                Q_EMIT c.newSonarCapabilities({true, false});
            },
            [](const QWidget& f) { return text(f, "StatusDiagnosticsDisplay", "pressureSensorEquipped") == "Yes"; }},
        {"transmit circuit", [](C& c) { Q_EMIT c.newTransmitCircuitFailure(true); },
            [](const QWidget& f) { return text(f, "StatusDiagnosticsDisplay", "transmitCircuitStatus") != "-"; }},
        {"pause reason", [](C& c) { Q_EMIT c.newSsblPauseReason(true, Talvex::SsblPauseReason::Brownout); },
            [](const QWidget& f) { return text(f, "StatusDiagnosticsDisplay", "pauseReason") == "Brownout"; }},
        {"environment",
            [](C& c) {
                Q_EMIT c.newEnvironmentalConditions({101325.0, 290.0, 0.0});
            },
            [](const QWidget& f) { return text(f, "EnvironmentalConditionsDisplay", "pressure") != "-"; }},
        {"data rate", [](C& c) { Q_EMIT c.newDataRate(12.345f); },
            [](const QWidget& f) { return text(f, "FpsDisplay", "dataRateLabel") == "(12.35Mb/s)"; }},
        {"sonar lost: no rates", [](C& c) { Q_EMIT c.sonarOffline(); },
            [](const QWidget& f) { return text(f, "FpsDisplay", "dataRateLabel").isEmpty(); }},
        {"log zone and time",
            [](C& c) {
                Q_EMIT c.logTimeZoneRetrieved("Asia/Tokyo");
                Q_EMIT c.currentLogTime(0);
            },
            [](const QWidget& f) {
                return text(f, "LogDateTimeDisplay", "logDateTime").startsWith("Thu 1 January 1970 09:00:00");
            }},
    };
    for (const auto& relay : cases) {
        SCOPED_TRACE(relay.value);
        std::thread sonarThread([&] { relay.emitOn(controller); });
        sonarThread.join();
        EXPECT_TRUE(waitUntil([&] { return relay.shown(fan); }));
    }

    // The fan display's own news, from the GUI thread.
    Q_EMIT fan.frameRateChanged(25);
    EXPECT_EQ(text(fan, "FpsDisplay", "frameRateLabel"), "25");
    Q_EMIT fan.newMousePosition(1.0, 2.0, 3.0, -12.5);
    EXPECT_NE(text(fan, "CoordinateDisplay", "thetaValue"), "-");
}

// The zoom overlay switched on before the program starts.
struct ZoomOverlayStored
{
    ZoomOverlayStored() { Testing::seedSettings({{"AdditionalDisplays/zoomDisplayVisible", true}}); }
};

class DisplayControlZoomTest : private ZoomOverlayStored, public DisplayControlToolbarTest
{
protected:
    Talvex::Visualisation::ZoomDisplay& zoom() const { return *fan.getZoomDisplay(); }
    QPoint zoomCentre() const { return zoom().mapTo(&window, zoom().rect().center()); }

    // The fan display's colour between the range arcs and the sector lines, as its last paint left it: one colour all
    // over the fan for an image of one value.
    QColor fanColour()
    {
        const double angle = (90.0 - 11.0) * M_PI / 180.0;
        const QPointF view = fan.getCurrentProjection().map(QPointF(0.3 * std::cos(angle), 0.3 * std::sin(angle)));
        const QPointF pixel((view.x() + 1.0) / 2.0 * fan.width(), (1.0 - view.y()) / 2.0 * fan.height());
        return GUI::Testing::lastPainted(fan).pixelColor((pixel * fan.devicePixelRatioF()).toPoint());
    }
    // The middle of the zoom view as the screen shows it. Read from the screen, not from the zoom view's frame buffer:
    // a read in its context would itself bring it up to date.
    QColor zoomColour() const
    {
        const QPoint centre = zoomCentre();
        return QGuiApplication::primaryScreen()
            ->grabWindow(window.winId(), centre.x(), centre.y(), 1, 1)
            .toImage()
            .pixelColor(0, 0);
    }
};

// The palette that the keys and the palette pop-out choose shows in the zoom overlay as on the fan display, live and
// in playback, without a new image.
TEST_F(DisplayControlZoomTest, TheZoomViewShowsThePaletteTheKeysAndThePopOutChoose)
{
    const auto choose = [this](const char* radio) {
        if (!popOut("paletteSelectButton").isVisible()) {
            button("paletteSelectButton").click();
        }
        ASSERT_TRUE(waitUntil([this] { return popOut("paletteSelectButton").isVisible(); }));
        part<QAbstractButton>(popOut("paletteSelectButton"), radio).click();
    };
    // From any palette: the fire ramp bent elsewhere, then the keys through the aqua ramp to the palette image's
    // bands and back, and a band of the pop-out.
    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"pop-out: fire and its modifier",
            [&] {
                choose("dynamicOneRadio");
                part<QSlider>(popOut("paletteSelectButton"), "dynamicOneSlider").setValue(40);
            }},
        {"E: aqua", [&] { press(Qt::Key_E); }},
        {"E: grey", [&] { press(Qt::Key_E); }},
        {"E: amber", [&] { press(Qt::Key_E); }},
        {"Q: grey", [&] { press(Qt::Key_Q); }},
        {"pop-out: blue", [&] { choose("paletteThreeRadio"); }},
    };
    const std::vector<std::pair<const char*, std::function<void()>>> modes = {
        {"live", [this] { Q_EMIT controller.connectedToSonar(); }},
        {"playback", [this] { Q_EMIT controller.logFileOpened("survey.talvex"); }},
    };
    for (const auto& [modeName, open] : modes) {
        SCOPED_TRACE(modeName);
        open();
        Q_EMIT controller.newImage(Talvex::Visualisation::Testing::makeUniformImage(64, 50, 150));
        ASSERT_TRUE(waitUntil([this] { return zoom().isVisible() && isColour(zoomColour(), fanColour(), 3); }));
        for (const auto& [stepName, step] : steps) {
            SCOPED_TRACE(stepName);
            const QColor before = fanColour();
            step();
            ASSERT_EQ(window.childAt(zoomCentre()), &zoom()) << "the zoom view is covered";
            EXPECT_TRUE(waitUntil([&] {
                return !isColour(fanColour(), before, 3) && isColour(zoomColour(), fanColour(), 3);
            })) << "fan display "
                << fanColour().name().toStdString() << " (before " << before.name().toStdString() << "), zoom view "
                << zoomColour().name().toStdString();
        }
        Q_EMIT controller.disconnectedFromSonar();
        Q_EMIT controller.logFileClosed();
    }
}

// The pop-outs and the overlay displays live on the fan display while the toolbar owns them. The window is destroyed
// with the toolbar in the sidebar (the fan display goes last) and in the overflow sidebar (it goes first), with every
// pop-out and display open: each goes exactly once (the address sanitizer build catches a second deletion).
class DisplayControlToolbarLifetimeTest : public ::testing::TestWithParam<bool>
{
protected:
    DisplayControlToolbarLifetimeTest()
    {
        application.setUpApplication(qobject_cast<QApplication*>(QCoreApplication::instance()));
        application.setUpdateToolPath({});
    }
    ~DisplayControlToolbarLifetimeTest() override { Testing::quitApplication(); }

    LumoraApplication& application = *LumoraApplication::instance();
};

TEST_P(DisplayControlToolbarLifetimeTest, EveryPanelAndDisplayGoesOnce)
{
    const bool overflowed = GetParam();
    std::vector<std::pair<QString, QVariant>> seeded;
    for (const char* stem :
        {"zoomDisplay", "attitudeDisplay", "fpsDisplay", "mousePositionDisplay", "sonarParamsDisplay",
            "sonarDetailsDisplay", "statusDiagnosticsDisplay", "environmentDisplay", "logDateTimeDisplay"}) {
        seeded.emplace_back(QStringLiteral("AdditionalDisplays/") + stem + "Visible", true);
    }
    seeded.emplace_back(group + "additionalDisplaysButtonChecked", true);
    seeded.emplace_back(group + "measuringToolsButtonChecked", true);
    Testing::seedSettings(seeded);

    auto window = std::make_unique<LumoraWindow>();
    application.setMainWindow(window.get());
    window->show();
    // As tall as the screen for the sidebar, so that all five toolbars fit.
    const int height = overflowed ? 700 : 1080;
    ASSERT_TRUE(resizeWindow(*window, 1200, height));
    if (overflowed) {
        setToolbarHeights(*window, {700, 100, 100, 0, 100});
    }
    Q_EMIT application.getController()->logFileOpened("survey.talvex");
    ASSERT_TRUE(resizeWindow(*window, 1200, height - 1));
    ASSERT_EQ(isOverflowed(*window), overflowed);

    std::vector<QPointer<QWidget>> onTheFan;
    for (QWidget* child : fanDisplay(*window).findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        onTheFan.emplace_back(child);
    }
    ASSERT_GE(onTheFan.size(), 14u) << "five pop-outs and nine displays";
    EXPECT_TRUE(part(fanDisplay(*window), "LogDateTimeDisplay").isVisible());
    auto& toolbar = part<DisplayControlToolbar>(*window, "displayControlsToolbar");
    EXPECT_TRUE(part<PopOutWidgetButton>(toolbar, "additionalDisplaysButton").getPopOutWidget()->isVisible());

    window.reset();
    for (const auto& child : onTheFan) {
        EXPECT_TRUE(child.isNull());
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, DisplayControlToolbarLifetimeTest, ::testing::Values(false, true),
    [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "OverflowSidebar" : "Sidebar"; });

} // namespace
