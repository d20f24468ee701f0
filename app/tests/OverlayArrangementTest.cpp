// The overlay displays on the running program's window, all nine switched on, in live and in playback mode at the
// window sizes an operator uses: never two of them on one another, never one partly off the fan display, whatever
// changes (the first showing, the window's size, the sidebar beside the fan display, a display growing with its
// values, the recording time shown by the window), and back at their own places once the window is large enough
// again, or the recording has stopped.
#include "app/Controller/MainController.h"
#include "app/Overlays/AdditionalDisplayWidget.h"
#include "app/Overlays/AdditionalDisplays.h"
#include "app/Overlays/RecordingTimeDisplay.h"
#include "app/Toolbars/ToolbarBase/ToolbarBase.h"
#include "app/testing/AppTestSupport.h"
#include "app/tests/WindowTestSupport.h"
#include "gui/Widgets/Controls/ToggleSwitch.h"
#include "gui/testing/EventLoopWait.h"
#include "talvex-visualisation/tests/TestImages.h"

#include <QSize>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <ostream>
#include <string>
#include <vector>

// Readable places in failure messages.
void PrintTo(const QPoint& point, std::ostream* out)
{
    *out << "(" << point.x() << ", " << point.y() << ")";
}

using namespace CorvaneNerith;
using namespace CorvaneNerith::TalvexLumora;
using namespace CorvaneNerith::TalvexLumora::WindowTesting;
using GUI::Testing::waitUntil;
using GUI::Widgets::Bases::DraggableWidget;

namespace {

const QString group = QStringLiteral("AdditionalDisplays/");

// The settings stem of each display and its object name on the fan display, in the order of their switches' names.
const std::vector<std::pair<const char*, const char*>> displays
    = {{"zoomDisplay", "zoomDisplay"}, {"attitudeDisplay", "attitudeDisplay"}, {"fpsDisplay", "FpsDisplay"},
        {"mousePositionDisplay", "CoordinateDisplay"}, {"sonarParamsDisplay", "SonarParametersDisplay"},
        {"sonarDetailsDisplay", "SonarDetailsDisplay"}, {"statusDiagnosticsDisplay", "StatusDiagnosticsDisplay"},
        {"environmentDisplay", "EnvironmentalConditionsDisplay"}, {"logDateTimeDisplay", "LogDateTimeDisplay"}};

// Every display switched on at the places given (the default place, where nothing is given).
void storeAllSwitchedOn(const std::map<std::string, QPoint>& places)
{
    std::vector<std::pair<QString, QVariant>> values;
    for (const auto& [stem, name] : displays) {
        values.emplace_back(group + stem + "Visible", true);
        const auto place = places.find(stem);
        if (place != places.end()) {
            values.emplace_back(group + stem + "Position", place->second);
        }
    }
    Testing::seedSettings(values);
}

// The running program; the controller's announcements are emitted as a sonar's or a log file's would be.
class OverlayArrangementTest : public ::testing::Test
{
protected:
    void enter(Mode mode)
    {
        if (mode == Live) {
            Q_EMIT controller.connectedToSonar();
        } else {
            Q_EMIT controller.logFileOpened("survey.talvex");
        }
        settleLayouts();
    }

    // Values that give every display its full width, as a sonar or a log file sends them.
    void feedValues()
    {
        Q_EMIT controller.sonarDetails(4000000000u, "R38w", "192.168.100.212", "255.255.255.0");
        Q_EMIT controller.newImage(Talvex::Visualisation::Testing::makeUniformImage(16, 8, 100));
        Q_EMIT controller.newFirmwareVersion("3.12.1045");
        Q_EMIT controller.newTemperatureStatus(Talvex::TemperatureStatus(1));
        Q_EMIT controller.newInternalTemperature(308.15);
        Q_EMIT controller.newSonarCapabilities({true, true});
        Q_EMIT controller.newEnvironmentalConditions({101325.0, 290.0, 0.0});
        Q_EMIT controller.newDataRate(12.5f);
        Q_EMIT controller.logTimeZoneRetrieved("Europe/Oslo");
        Q_EMIT controller.currentLogTime(1700000000000);
        settleLayouts();
    }

    void leave(Mode mode)
    {
        if (mode == Live) {
            Q_EMIT controller.disconnectedFromSonar();
        } else {
            Q_EMIT controller.logFileClosed();
        }
        settleLayouts();
    }

    DraggableWidget& display(const char* name) const { return part<DraggableWidget>(fan, name); }

    bool isShown(const char* name) const
    {
        const DraggableWidget& shown = display(name);
        const auto* faded = qobject_cast<const AdditionalDisplayWidget*>(&shown);
        return faded != nullptr ? faded->isShownOnParent() : !shown.isHidden();
    }

    std::vector<const char*> shownDisplays() const
    {
        std::vector<const char*> shown;
        for (const auto& [stem, name] : displays) {
            if (isShown(name)) {
                shown.push_back(name);
            }
        }
        return shown;
    }

    // No two shown displays on one another, none past the fan display's margins.
    void expectApartAndInside() const
    {
        const int margin = ToolbarBase::DragGroup.getZoneMargins().left();
        const QRect inside = fan.rect().adjusted(margin, margin, -margin, -margin);
        const std::vector<const char*> shown = shownDisplays();
        for (std::size_t i = 0; i < shown.size(); ++i) {
            const QRect at = display(shown[i]).geometry();
            EXPECT_TRUE(inside.contains(at)) << shown[i] << " reaches past the fan display";
            for (std::size_t j = i + 1; j < shown.size(); ++j) {
                EXPECT_FALSE(at.intersects(display(shown[j]).geometry())) << shown[i] << " on " << shown[j];
            }
        }
    }

    std::map<std::string, QPoint> places() const
    {
        std::map<std::string, QPoint> at;
        for (const auto& [stem, name] : displays) {
            if (isShown(name)) {
                at[stem] = display(name).pos();
            }
        }
        return at;
    }

    Testing::RunningProgram program;
    LumoraWindow& window = program.getWindow();
    MainController& controller = program.getController();
    QWidget& fan = fanDisplay(window);
};

struct SizeCase
{
    std::string name;
    Mode mode;
    QSize window;
};

class OverlayArrangementSizes : public OverlayArrangementTest, public ::testing::WithParamInterface<SizeCase>
{
};

// All nine stored at the default place, as a first switching-on leaves them: spread apart on the first showing, and
// kept apart as displays grow with their values and with the status rows that come and go.
TEST_P(OverlayArrangementSizes, NineDisplaysAtOnePlaceStandApartInsideTheFanDisplay)
{
    storeAllSwitchedOn({});
    ASSERT_TRUE(resizeWindow(window, GetParam().window.width(), GetParam().window.height()));
    enter(GetParam().mode);
    ASSERT_EQ(shownDisplays().size(), GetParam().mode == Live ? 8u : 9u);
    {
        SCOPED_TRACE("first showing");
        expectApartAndInside();
    }

    feedValues();
    {
        SCOPED_TRACE("grown with their values");
        expectApartAndInside();
    }

    Q_EMIT controller.newTransmitCircuitFailure(true);
    Q_EMIT controller.newSsblPauseReason(true, Talvex::SsblPauseReason(6));
    Q_EMIT controller.newDataRate(1234.5f);
    settleLayouts();
    SCOPED_TRACE("the status rows shown and a wider data rate");
    expectApartAndInside();
}

INSTANTIATE_TEST_SUITE_P(Windows, OverlayArrangementSizes,
    ::testing::Values(SizeCase {"live full HD", Live, QSize(1920, 1080)},
        SizeCase {"live 1280 x 720", Live, QSize(1280, 720)}, SizeCase {"live smallest window", Live, QSize(960, 540)},
        SizeCase {"playback full HD", Playback, QSize(1920, 1080)},
        SizeCase {"playback 1280 x 720", Playback, QSize(1280, 720)},
        SizeCase {"playback smallest window", Playback, QSize(960, 540)}),
    Testing::CaseName());

class OverlayArrangementModes : public OverlayArrangementTest, public ::testing::WithParamInterface<Mode>
{
};

// A layout made on a full-HD window: kept as it is there, squeezed apart on smaller windows (the overflow sidebar
// appears beside the fan display on the smallest), back at its own places on the full-HD window again, and stored as
// it was made, not as a small window pushed it.
TEST_P(OverlayArrangementModes, ALayoutComesBackWhenTheWindowIsLargeAgain)
{
    const std::map<std::string, QPoint> layout = {{"zoomDisplay", {80, 8}}, {"attitudeDisplay", {540, 8}},
        {"sonarDetailsDisplay", {850, 8}}, {"sonarParamsDisplay", {1100, 8}}, {"statusDiagnosticsDisplay", {1300, 8}},
        {"environmentDisplay", {1660, 8}}, {"fpsDisplay", {850, 200}}, {"mousePositionDisplay", {1100, 200}},
        {"logDateTimeDisplay", {80, 480}}};
    storeAllSwitchedOn(layout);
    ASSERT_TRUE(resizeWindow(window, 1920, 1080));
    enter(GetParam());
    feedValues();
    std::map<std::string, QPoint> expected = layout;
    if (GetParam() == Live) {
        expected.erase("logDateTimeDisplay");
    }
    ASSERT_EQ(places(), expected) << "a layout that fits is left as it is";

    for (const QSize size : {QSize(1280, 720), QSize(960, 540), QSize(1600, 900)}) {
        SCOPED_TRACE(std::to_string(size.width()) + " x " + std::to_string(size.height()));
        ASSERT_TRUE(resizeWindow(window, size.width(), size.height()));
        settleLayouts();
        expectApartAndInside();
    }
    EXPECT_TRUE(isOverflowed(window)) << "the smallest window did not move the sidebar beside the fan display";

    ASSERT_TRUE(resizeWindow(window, 1920, 1080));
    settleLayouts();
    EXPECT_EQ(places(), expected);

    ASSERT_TRUE(resizeWindow(window, 960, 540));
    leave(GetParam());
    ASSERT_TRUE(resizeWindow(window, 1920, 1080));
    enter(GetParam());
    EXPECT_EQ(places(), expected) << "stored where a small window pushed them";
}

INSTANTIATE_TEST_SUITE_P(Modes, OverlayArrangementModes, ::testing::Values(Live, Playback),
    [](const ::testing::TestParamInfo<Mode>& info) { return std::string(info.param == Live ? "Live" : "Playback"); });

struct StayCase
{
    std::string name;
    QSize window;
    // Smaller, for a while.
    QSize smaller;
};

class OverlayArrangementStays : public OverlayArrangementTest, public ::testing::WithParamInterface<StayCase>
{
protected:
    void switchDisplay(const char* toggle, bool on)
    {
        part<GUI::Widgets::Controls::ToggleSwitch>(window, toggle).setState(on);
        // Switched off, a display fades out before it is hidden.
        ASSERT_TRUE(waitUntil([&] {
            return std::all_of(displays.begin(), displays.end(), [&](const auto& display) {
                const QWidget& widget = this->display(display.second);
                return isShown(display.second) != widget.isHidden();
            });
        }));
        settleLayouts();
    }
};

// A display moves only when it must: with nine displays switched on at one place, spread apart on the first showing
// and grown with their values, switching one off and on again, a disconnection and a new connection, and a smaller
// window for a while leave every other display where the operator sees it.
TEST_P(OverlayArrangementStays, DisplaysThatNeedNotMoveKeepTheirPlaces)
{
    const StayCase& c = GetParam();
    storeAllSwitchedOn({});
    ASSERT_TRUE(resizeWindow(window, c.window.width(), c.window.height()));
    enter(Live);
    feedValues();
    const std::map<std::string, QPoint> seen = places();
    ASSERT_EQ(seen.size(), 8u);
    expectApartAndInside();

    // One that fades and one that does not.
    const std::vector<std::pair<const char*, const char*>> switched
        = {{"sonarDetailsDisplay", "detailsDisplayToggle"}, {"zoomDisplay", "zoomDisplayToggle"}};
    for (const auto& [stem, toggle] : switched) {
        SCOPED_TRACE(std::string(stem) + " switched off and on");
        switchDisplay(toggle, false);
        std::map<std::string, QPoint> others = seen;
        others.erase(stem);
        EXPECT_EQ(places(), others);
        switchDisplay(toggle, true);
        EXPECT_EQ(places(), seen);
    }

    {
        SCOPED_TRACE("disconnected and connected again");
        leave(Live);
        enter(Live);
        feedValues();
        EXPECT_EQ(places(), seen);
    }

    SCOPED_TRACE("a smaller window for a while");
    ASSERT_TRUE(resizeWindow(window, c.smaller.width(), c.smaller.height()));
    settleLayouts();
    expectApartAndInside();
    ASSERT_TRUE(resizeWindow(window, c.window.width(), c.window.height()));
    settleLayouts();
    EXPECT_EQ(places(), seen);
}

INSTANTIATE_TEST_SUITE_P(Windows, OverlayArrangementStays,
    ::testing::Values(StayCase {"1280 x 720", QSize(1280, 720), QSize(960, 540)},
        StayCase {"full HD", QSize(1920, 1080), QSize(1280, 720)},
        StayCase {"3840 x 2160", QSize(3840, 2160), QSize(1920, 1080)}),
    Testing::CaseName());

struct TripCase
{
    std::string name;
    QSize window;
    // The displays switched on, at the default place, besides the sonar details (on by default).
    std::vector<const char*> switchedOn;
    // The switches the operator turns on while the file plays, after those stored.
    std::vector<const char*> switchedInPlayback = {};
};

class OverlayArrangementTrips : public OverlayArrangementTest, public ::testing::WithParamInterface<TripCase>
{
};

// A display moves only when it must, also from one mode to another: the places of a log file's displays (spread apart
// on the first showing or as the operator switches them on, and grown with their values) are kept when the file is
// closed, a sonar is connected (the log-time display is hidden in live mode, and stored as off then), the sonar
// disconnected and a file opened again.
TEST_P(OverlayArrangementTrips, DisplaysKeepTheirPlacesFromPlaybackToLiveAndBack)
{
    const TripCase& c = GetParam();
    std::vector<std::pair<QString, QVariant>> values;
    for (const char* stem : c.switchedOn) {
        values.emplace_back(group + stem + "Visible", true);
    }
    Testing::seedSettings(values);
    ASSERT_TRUE(resizeWindow(window, c.window.width(), c.window.height()));
    enter(Playback);
    feedValues();
    for (const char* toggle : c.switchedInPlayback) {
        part<GUI::Widgets::Controls::ToggleSwitch>(window, toggle).setState(true);
        settleLayouts();
    }
    const std::map<std::string, QPoint> seen = places();
    ASSERT_EQ(seen.size(), c.switchedOn.size() + c.switchedInPlayback.size() + 1);
    ASSERT_EQ(seen.count("logDateTimeDisplay"), 1u);
    expectApartAndInside();
    std::map<std::string, QPoint> withoutLogTime = seen;
    withoutLogTime.erase("logDateTimeDisplay");

    leave(Playback);
    enter(Live);
    feedValues();
    {
        SCOPED_TRACE("the file closed and a sonar connected");
        EXPECT_EQ(places(), withoutLogTime);
        expectApartAndInside();
    }

    leave(Live);
    enter(Playback);
    feedValues();
    SCOPED_TRACE("the sonar disconnected and a file opened again");
    EXPECT_EQ(places(), withoutLogTime);
    expectApartAndInside();
}

INSTANTIATE_TEST_SUITE_P(Windows, OverlayArrangementTrips,
    ::testing::Values(
        TripCase {"zoom and log time 1280 x 720", QSize(1280, 720), {"zoomDisplay", "logDateTimeDisplay"}},
        TripCase {"zoom and log time full HD", QSize(1920, 1080), {"zoomDisplay", "logDateTimeDisplay"}},
        TripCase {"zoom and log time 3840 x 2160", QSize(3840, 2160), {"zoomDisplay", "logDateTimeDisplay"}},
        TripCase {"all full HD", QSize(1920, 1080),
            {"zoomDisplay", "attitudeDisplay", "fpsDisplay", "mousePositionDisplay", "sonarParamsDisplay",
                "statusDiagnosticsDisplay", "environmentDisplay", "logDateTimeDisplay"}},
        // Switched on beside the sonar details while the file plays, in windows too short for the playback sidebar:
        // its display controls go to a sidebar of their own at the right, so the fan display is narrower than on the
        // home page and in live mode. 1920 x 1019 is the window maximised on a full-HD screen under a window
        // manager's title bar, at that screen's interface scale.
        TripCase {"zoom and log time switched on in playback 1280 x 720", QSize(1280, 720), {},
            {"zoomDisplayToggle", "logDateTimeDisplayToggle"}},
        TripCase {"zoom and log time switched on in playback maximised on full HD", QSize(1920, 1019), {},
            {"zoomDisplayToggle", "logDateTimeDisplayToggle"}}),
    Testing::CaseName());

enum class Under
{
    BottomRight,
    BottomCentre,
};

struct RecordingCase
{
    std::string name;
    // Where the attitude display is stored at the first window size: where the window puts the recording time when
    // recording starts, or when the window is resized while recording.
    Under under;
    QSize window;
    QSize otherWindow;
};

class OverlayArrangementRecording : public OverlayArrangementTest, public ::testing::WithParamInterface<RecordingCase>
{
protected:
    // The recording time in the fan display's coordinates.
    QRect recordingTime() const
    {
        const QWidget& overlay = part(window, "RecordingTimeDisplay");
        return QRect(fan.mapFrom(overlay.parentWidget(), overlay.pos()), overlay.size());
    }

    void expectClearOfTheRecordingTime() const
    {
        expectApartAndInside();
        for (const char* name : shownDisplays()) {
            EXPECT_FALSE(display(name).geometry().intersects(recordingTime())) << name << " under the recording time";
        }
    }
};

// The window puts the recording time where it likes; the displays make room for it while it is shown, and go back
// to their own places when the recording stops.
TEST_P(OverlayArrangementRecording, DisplaysStayOffTheRecordingTime)
{
    const RecordingCase& c = GetParam();
    ASSERT_TRUE(resizeWindow(window, c.window.width(), c.window.height()));
    enter(Live);
    const QSize area = fan.size();
    const QSize attitude = display("attitudeDisplay").size();
    leave(Live);
    const int y = area.height() - attitude.height() - RecordingTimeDisplay::margin;
    const QPoint stored = c.under == Under::BottomRight
        ? QPoint(area.width() - attitude.width() - RecordingTimeDisplay::margin, y)
        : QPoint(area.width() / 2 - attitude.width() / 2, y);
    Testing::seedSettings({{group + "attitudeDisplayVisible", true}, {group + "attitudeDisplayPosition", stored}});
    enter(Live);
    feedValues();
    ASSERT_EQ(display("attitudeDisplay").pos(), stored);

    const QWidget& overlay = part(window, "RecordingTimeDisplay");
    Q_EMIT controller.loggingStarted();
    ASSERT_TRUE(waitUntil([&] { return overlay.isVisible(); }));
    settleLayouts();
    {
        SCOPED_TRACE("recording started");
        expectClearOfTheRecordingTime();
    }
    for (const QSize size : {c.otherWindow, c.window}) {
        SCOPED_TRACE(std::to_string(size.width()) + " x " + std::to_string(size.height()) + " while recording");
        ASSERT_TRUE(resizeWindow(window, size.width(), size.height()));
        settleLayouts();
        expectClearOfTheRecordingTime();
    }

    Q_EMIT controller.loggingStopped();
    ASSERT_TRUE(waitUntil([&] { return !overlay.isVisible(); }));
    settleLayouts();
    EXPECT_EQ(display("attitudeDisplay").pos(), stored);
}

INSTANTIATE_TEST_SUITE_P(Windows, OverlayArrangementRecording,
    ::testing::Values(RecordingCase {"bottom right", Under::BottomRight, QSize(1280, 720), QSize(960, 540)},
        RecordingCase {"bottom centre", Under::BottomCentre, QSize(1920, 1080), QSize(1280, 720)}),
    Testing::CaseName());

} // namespace
