// The overlay display manager on the main window's fan display: what a load shows and where, displays kept off one
// another and inside the fan display, mouse tracking, switching off by a double click, the log-time display in live
// mode, the window's resizes, what is stored, and stored values that cannot be used.
#include "app/Overlays/AdditionalDisplays.h"

#include "app/Overlays/AttitudeDisplayContainer.h"
#include "app/Overlays/EnvironmentalConditionsDisplay.h"
#include "app/Overlays/FpsDisplay.h"
#include "app/Overlays/LogDateTimeDisplay.h"
#include "app/Overlays/SonarDetailsDisplay.h"
#include "app/Overlays/SonarParametersDisplay.h"
#include "app/Overlays/StatusDiagnosticsDisplay.h"
#include "app/Overlays/ZoomDisplayContainer.h"
#include "app/Toolbars/ToolbarBase/ToolbarBase.h"
#include "app/testing/AppTestSupport.h"
#include "app/tests/WindowTestSupport.h"
#include "gui/Widgets/Buttons/PopOutWidgetButton.h"
#include "gui/Widgets/Controls/ToggleSwitch.h"
#include "gui/Widgets/GraphicsViews/PitchRollGraphicsView.h"
#include "gui/testing/EventLoopWait.h"

#include <QLabel>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <vector>

using namespace CorvaneNerith;
using namespace CorvaneNerith::TalvexLumora;
using namespace CorvaneNerith::TalvexLumora::WindowTesting;
using GUI::Testing::waitUntil;
using GUI::Widgets::Bases::DraggableWidget;
using GUI::Widgets::Controls::ToggleSwitch;

namespace {

const QString group = QStringLiteral("AdditionalDisplays/");

// The manager as the display-control toolbar holds it, on a running program's window of 1200 × 800. Made before the
// program, so that its displays join the fan display before the window's own and are the ones found by name.
class ManagerOnWindow
{
public:
    ManagerOnWindow()
        : button(std::make_unique<GUI::Widgets::Buttons::PopOutWidgetButton>(nullptr))
        , manager(std::make_unique<AdditionalDisplays>(button.get()))
        , program(std::make_unique<Testing::RunningProgram>())
        , trackingRequests(manager.get(), &AdditionalDisplays::mouseTrackingRequired)
    {
        manager->addWidgetsToGroup(ToolbarBase::DragGroup);
        resizeWindow(getWindow(), 1200, 800);
        // The sonar page without a connection, so that the window's own display-control toolbar leaves its manager's
        // displays switched off and only this manager's show.
        part<QStackedWidget>(getWindow(), "mainDisplayArea").setCurrentIndex(0);
        settleLayouts();
    }

    // Gone with the program, before the manager: the fan display takes the displays with it.
    ~ManagerOnWindow() { program.reset(); }

    AdditionalDisplays& get() { return *manager; }
    LumoraWindow& getWindow() const { return program->getWindow(); }
    QWidget& getFan() const { return fanDisplay(getWindow()); }

    template <typename Display = DraggableWidget> Display& display(const char* objectName) const
    {
        return part<Display>(getFan(), objectName);
    }
    ToggleSwitch& toggle(const char* name) const { return part<ToggleSwitch>(*manager, name); }

    // The last mouse-tracking request, if any came.
    std::optional<bool> lastTrackingRequest() const
    {
        return trackingRequests.isEmpty() ? std::nullopt : std::optional<bool>(trackingRequests.last().at(0).toBool());
    }

private:
    std::unique_ptr<GUI::Widgets::Buttons::PopOutWidgetButton> button;
    std::unique_ptr<AdditionalDisplays> manager;
    std::unique_ptr<Testing::RunningProgram> program;
    QSignalSpy trackingRequests;
};

bool isShown(const DraggableWidget& display)
{
    const auto* faded = qobject_cast<const AdditionalDisplayWidget*>(&display);
    return faded != nullptr ? faded->isShownOnParent() : !display.isHidden();
}

bool isInside(const QWidget& display, const QWidget& fan, int margin)
{
    return QRect(margin, margin, fan.width() - 2 * margin, fan.height() - 2 * margin).contains(display.geometry());
}

const std::vector<const char*> displayNames
    = {"zoomDisplay", "attitudeDisplay", "FpsDisplay", "CoordinateDisplay", "SonarParametersDisplay",
        "SonarDetailsDisplay", "StatusDiagnosticsDisplay", "EnvironmentalConditionsDisplay", "LogDateTimeDisplay"};

// With nothing stored, the first connection shows only the sonar details, at (80, 8) inside the drag margins; saving
// then writes all 25 keys.
TEST(AdditionalDisplaysTest, EmptySettingsShowOnlyTheSonarDetailsAndSaveEveryKey)
{
    ManagerOnWindow manager;
    manager.get().loadState(Live);

    for (const char* name : displayNames) {
        EXPECT_EQ(isShown(manager.display(name)), std::string(name) == "SonarDetailsDisplay") << name;
    }
    const auto& details = manager.display("SonarDetailsDisplay");
    EXPECT_EQ(details.pos(), AdditionalDisplays::DefaultDisplayPosition);
    EXPECT_TRUE(isInside(details, manager.getFan(), ToolbarBase::DragGroup.getZoneMargins().left()));
    EXPECT_EQ(manager.lastTrackingRequest(), false);

    manager.get().saveState();
    EXPECT_EQ(Testing::readSettingsGroup("AdditionalDisplays").size(), 25);
    EXPECT_EQ(Testing::readSetting(group + "sonarDetailsDisplayVisible").toBool(), true);
    EXPECT_EQ(Testing::readSetting(group + "fpsDisplayVisible").toBool(), false);
    EXPECT_FALSE(Testing::readSetting(group + "zoomDisplaySize").isValid());
    EXPECT_FALSE(Testing::readSetting(group + "attitudeDisplaySize").isValid());
}

// Two displays stored at one spot: the one switched on later stands 6 pixels to the right, top-aligned.
TEST(AdditionalDisplaysTest, TheLaterOfTwoDisplaysAtOneSpotStandsBesideTheOther)
{
    Testing::seedSettings({{group + "fpsDisplayVisible", true}, {group + "fpsDisplayPosition", QPoint(200, 100)},
        {group + "sonarParamsDisplayVisible", true}, {group + "sonarParamsDisplayPosition", QPoint(200, 100)},
        {group + "sonarDetailsDisplayVisible", false}});
    ManagerOnWindow manager;
    manager.get().loadState(Playback);

    const auto& fps = manager.display("FpsDisplay");
    const auto& parameters = manager.display("SonarParametersDisplay");
    EXPECT_EQ(fps.pos(), QPoint(200, 100));
    EXPECT_EQ(parameters.pos(), QPoint(200 + fps.width() + 6, 100));
}

// Displays crowded against the right edge go to the left of those they meet, and one pushed past the fan display's
// left edge is pulled back inside: an overlap is a lesser evil than a display off the fan display.
TEST(AdditionalDisplaysTest, ACrowdedRightEdgeKeepsEveryDisplayInside)
{
    ManagerOnWindow manager;
    ASSERT_TRUE(resizeWindow(manager.getWindow(), 960, 700));
    settleLayouts();
    manager.get().loadState(Live);
    manager.toggle("detailsDisplayToggle").setState(false);
    const int margin = ToolbarBase::DragGroup.getZoneMargins().left();
    const char* const crowd[][2] = {{"zoomDisplay", "zoomDisplayToggle"},
        {"StatusDiagnosticsDisplay", "statusDiagnosticsToggle"}, {"attitudeDisplay", "attitudeDisplayToggle"}};
    for (const auto& [name, toggle] : crowd) {
        manager.display(name).move(5000, 20);
        manager.toggle(toggle).setState(true);
    }

    const auto& zoom = manager.display("zoomDisplay");
    const auto& status = manager.display("StatusDiagnosticsDisplay");
    const auto& attitude = manager.display("attitudeDisplay");
    EXPECT_EQ(zoom.x(), manager.getFan().width() - zoom.width() - margin);
    EXPECT_EQ(status.geometry().right() + 1 + 6, zoom.x()) << "status not left of the zoom view";
    for (const DraggableWidget* display : {&zoom, &status, &attitude}) {
        EXPECT_TRUE(isInside(*display, manager.getFan(), margin)) << display->objectName().toStdString();
    }
}

// The fan display follows the pointer without a pressed button exactly while the zoom view or the mouse-position
// display is switched on.
TEST(AdditionalDisplaysTest, MouseTrackingIsRequiredWhileTheZoomOrTheMousePositionIsOn)
{
    ManagerOnWindow manager;
    manager.get().loadState(Live);
    const struct
    {
        const char* toggle;
        bool on;
        bool tracking;
    } steps[] = {
        {"zoomDisplayToggle", true, true},
        {"mousePositionDisplayToggle", true, true},
        {"zoomDisplayToggle", false, true},
        {"mousePositionDisplayToggle", false, false},
        {"mousePositionDisplayToggle", true, true},
        {"zoomDisplayToggle", true, true},
        {"mousePositionDisplayToggle", false, true},
        {"zoomDisplayToggle", false, false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(step.toggle) + (step.on ? " on" : " off"));
        manager.toggle(step.toggle).setState(step.on);
        EXPECT_EQ(manager.lastTrackingRequest(), step.tracking);
    }
}

// A double click switches a display off: its switch goes off, it fades out, and the next save stores it hidden.
TEST(AdditionalDisplaysTest, ADoubleClickSwitchesADisplayOffForGood)
{
    Testing::seedSettings({{group + "fpsDisplayVisible", true}});
    ManagerOnWindow manager;
    manager.get().loadState(Live);
    auto& fps = manager.display<FpsDisplay>("FpsDisplay");
    ASSERT_TRUE(fps.isShownOnParent());

    QTest::mouseDClick(&fps, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));

    EXPECT_FALSE(manager.toggle("fpsDisplayToggle").isEnabled());
    EXPECT_TRUE(waitUntil([&] { return fps.isHidden(); }));
    manager.get().saveState();
    EXPECT_EQ(Testing::readSetting(group + "fpsDisplayVisible").toBool(), false);
}

// The log time means nothing while live: the display and its switch are hidden, the switch keeps its state, and the
// display is stored as not shown, so it stays off at the next playback.
TEST(AdditionalDisplaysTest, TheLogTimeDisplayIsHiddenInLiveModeAndStoredSo)
{
    Testing::seedSettings({{group + "logDateTimeDisplayVisible", true}});
    ManagerOnWindow manager;
    auto& logTime = manager.display<LogDateTimeDisplay>("LogDateTimeDisplay");
    auto& logSwitch = manager.toggle("logDateTimeDisplayToggle");

    manager.get().loadState(Playback);
    EXPECT_TRUE(logTime.isShownOnParent());
    EXPECT_FALSE(logSwitch.isHidden());

    manager.get().loadState(Live);
    EXPECT_TRUE(logTime.isHidden());
    EXPECT_TRUE(logSwitch.isHidden());
    EXPECT_TRUE(part(manager.get(), "logDateTimeDisplayLabel").isHidden());
    EXPECT_TRUE(logSwitch.isEnabled()) << "the switch lost its state";
    manager.get().saveState();
    EXPECT_EQ(Testing::readSetting(group + "logDateTimeDisplayVisible").toBool(), false);

    manager.get().loadState(Playback);
    EXPECT_TRUE(logTime.isHidden());
    EXPECT_FALSE(logSwitch.isEnabled());
}

// Widening the window by 200 pixels carries the displays of the right half along with the right edge; those of the
// left half, and the log-time display wherever it is, stay.
TEST(AdditionalDisplaysTest, WideningTheWindowCarriesTheRightHalfAlong)
{
    Testing::seedSettings({{group + "fpsDisplayVisible", true}, {group + "fpsDisplayPosition", QPoint(100, 100)},
        {group + "environmentDisplayPosition", QPoint(900, 100)}, {group + "logDateTimeDisplayVisible", true},
        {group + "logDateTimeDisplayPosition", QPoint(900, 400)}});
    ManagerOnWindow manager;
    manager.get().loadState(Playback);
    const QPoint left = manager.display("FpsDisplay").pos();
    const QPoint right = manager.display("EnvironmentalConditionsDisplay").pos();
    const QPoint logTime = manager.display("LogDateTimeDisplay").pos();

    ASSERT_TRUE(resizeWindow(manager.getWindow(), 1400, 800));

    EXPECT_EQ(manager.display("FpsDisplay").pos(), left);
    EXPECT_EQ(manager.display("EnvironmentalConditionsDisplay").pos(), right + QPoint(200, 0))
        << "a hidden display of the right half stays behind";
    EXPECT_EQ(manager.display("LogDateTimeDisplay").pos(), logTime);
}

// Stored values that cannot be used: wrong types give the defaults, places off the fan display are pulled inside
// (the attitude display too), sizes are kept between the contents' size and the fan display's.
TEST(AdditionalDisplaysTest, UnusableStoredValuesGiveDefaultsOrArePulledInside)
{
    Testing::writeSettingsFileText("[AdditionalDisplays]\n"
                                   "sonarDetailsDisplayVisible=banana\n"
                                   "sonarDetailsDisplayPosition=12\n"
                                   "sonarDetailsDisplaySize=big\n"
                                   "attitudeDisplayVisible=true\n"
                                   "attitudeDisplayPosition=@Point(5000 -5000)\n"
                                   "fpsDisplayVisible=1\n"
                                   "fpsDisplayPosition=@Point(-300 2000000)\n"
                                   "fpsDisplaySize=@Size(1 1)\n"
                                   "statusDiagnosticsDisplayVisible=true\n"
                                   "statusDiagnosticsDisplayPosition=@Point(300 300)\n"
                                   "statusDiagnosticsDisplaySize=@Size(90000 90000)\n");
    ManagerOnWindow manager;
    const QSize detailsSize = manager.display("SonarDetailsDisplay").size();
    manager.get().loadState(Live);
    const int margin = ToolbarBase::DragGroup.getZoneMargins().left();
    const QWidget& fan = manager.getFan();

    const auto& details = manager.display("SonarDetailsDisplay");
    EXPECT_TRUE(isShown(details));
    EXPECT_EQ(details.pos(), AdditionalDisplays::DefaultDisplayPosition);
    EXPECT_EQ(details.size(), detailsSize.expandedTo(details.sizeHint()));
    const auto& attitude = manager.display("attitudeDisplay");
    EXPECT_TRUE(isShown(attitude));
    EXPECT_TRUE(isInside(attitude, fan, margin));
    const auto& fps = manager.display("FpsDisplay");
    EXPECT_TRUE(isShown(fps));
    EXPECT_TRUE(isInside(fps, fan, margin));
    EXPECT_EQ(fps.size(), fps.sizeHint());
    const auto& status = manager.display("StatusDiagnosticsDisplay");
    EXPECT_EQ(status.size(), fan.size());
}

// Values reach their displays; the attitude is drawn with its signs inverted, and one that is not a number (no AHRS)
// puts "-" in the indicator's place until the next one that is. A log file's zone starts its depths again from zero,
// as a new sonar does.
TEST(AdditionalDisplaysTest, ValuesReachTheirDisplaysAndEachLogStartsAtDepthZero)
{
    ManagerOnWindow manager;
    AdditionalDisplays& displays = manager.get();
    const auto& attitude = manager.display("attitudeDisplay");
    auto& view = *attitude.findChild<GUI::Widgets::GraphicsViews::PitchRollGraphicsView*>();
    const auto& notAvailable = part<QLabel>(attitude, "attitudeNotAvailable");
    const auto& environment = manager.display<EnvironmentalConditionsDisplay>("EnvironmentalConditionsDisplay");
    const float nan = std::numeric_limits<float>::quiet_NaN();

    displays.newAttitudeReceived({10.0f, -30.0f, 0.0f});
    EXPECT_FLOAT_EQ(view.getPitch(), -10.0f);
    EXPECT_FLOAT_EQ(view.getRoll(), -30.0f) << "the indicator inverts the roll it is given";
    EXPECT_TRUE(view.isVisibleTo(&attitude));
    EXPECT_FALSE(notAvailable.isVisibleTo(&attitude));
    displays.newAttitudeReceived({nan, 5.0f, 0.0f});
    EXPECT_FALSE(view.isVisibleTo(&attitude)) << "no horizon for an attitude not measured";
    EXPECT_TRUE(notAvailable.isVisibleTo(&attitude));
    EXPECT_EQ(notAvailable.text(), "-");
    displays.newAttitudeReceived({2.0f, 3.0f, 0.0f});
    EXPECT_TRUE(view.isVisibleTo(&attitude));
    EXPECT_FALSE(notAvailable.isVisibleTo(&attitude));
    EXPECT_FLOAT_EQ(view.getPitch(), -2.0f);

    displays.sonarDetailsReceived(4000000000u, "R38w", "10.0.0.5", "");
    const auto& details = manager.display("SonarDetailsDisplay");
    EXPECT_EQ(part<QLabel>(details, "serialNumber").text().toStdString(), "4000000000");
    EXPECT_EQ(part<QLabel>(details, "subnetMask").text().toStdString(), "");

    Q_EMIT displays.newEnvironmentalConditions({101325.0, 290.0, 0.0});
    EXPECT_EQ(environment.getDepthReference().getState(), DepthReference::FixedAtFirstReading);
    Q_EMIT displays.logTimeZoneRetrieved("UTC");
    EXPECT_EQ(environment.getDepthReference().getState(), DepthReference::NoReading);
    Q_EMIT displays.newEnvironmentalConditions({101325.0, 290.0, 0.0});
    displays.clearReadings();
    EXPECT_EQ(environment.getDepthReference().getState(), DepthReference::NoReading);
}

} // namespace
