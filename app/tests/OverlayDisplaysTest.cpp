// The overlay displays as widgets: switching off by a double click, the resize corner, growing to fit new values,
// the status rows that come and go, the depth zero of a new sonar, units changed between updates, and the
// recording-time overlay's clock and animation.
#include "app/Application/LumoraApplication.h"
#include "app/Overlays/AttitudeDisplayContainer.h"
#include "app/Overlays/CoordinateDisplay.h"
#include "app/Overlays/EnvironmentalConditionsDisplay.h"
#include "app/Overlays/FpsDisplay.h"
#include "app/Overlays/LogDateTimeDisplay.h"
#include "app/Overlays/RecordingTimeDisplay.h"
#include "app/Overlays/SonarDetailsDisplay.h"
#include "app/Overlays/SonarParametersDisplay.h"
#include "app/Overlays/StatusDiagnosticsDisplay.h"
#include "app/testing/AppTestSupport.h"
#include "gui/testing/EventLoopWait.h"
#include "gui/testing/PointerEvents.h"
#include "talvex-visualisation/tests/TestImages.h"

#include <QElapsedTimer>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMovie>
#include <QSignalSpy>
#include <QTest>
#include <array>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <memory>

using namespace CorvaneNerith;
using namespace CorvaneNerith::TalvexLumora;
using GUI::Testing::sendPointerAt;
using GUI::Testing::waitUntil;
using Talvex::SsblPauseReason;
using Talvex::TemperatureStatus;

namespace {

std::string textOf(const QWidget& display, const char* label)
{
    const auto* found = display.findChild<QLabel*>(QString::fromLatin1(label));
    return found != nullptr ? found->text().toStdString() : std::string("<no label ") + label + ">";
}

bool isRowShown(const QWidget& display, const char* label)
{
    return !display.findChild<QLabel*>(QString::fromLatin1(label))->isHidden();
}

// A shown stand-in for the fan display that the displays float over.
class OverlayHost
{
public:
    OverlayHost()
    {
        host.resize(800, 600);
        host.show();
    }
    QWidget& get() { return host; }

    template <typename Display> Display& adopt(std::unique_ptr<Display>& display)
    {
        display->setParent(&host);
        display->move(100, 100);
        display->show();
        return *display;
    }

private:
    QWidget host;
};

struct DisplayCase
{
    std::string name;
    std::function<std::unique_ptr<AdditionalDisplayWidget>()> make;
    const char* objectName;
    bool doubleClickSwitchesOff;
    // The attitude frame has no form and so no style of the overlays.
    bool styledAsOverlay = true;
};

class OverlayDisplayTest : public ::testing::TestWithParam<DisplayCase>
{
protected:
    OverlayHost host;
};

// Every display carries the style hook of the overlays and asks to be switched off by a double click, except the
// window's recording-time overlay, which ignores it.
TEST_P(OverlayDisplayTest, ADoubleClickAsksToBeSwitchedOffUnlessItIsTheRecordingTime)
{
    auto display = GetParam().make();
    host.adopt(display);
    EXPECT_EQ(display->objectName(), GetParam().objectName);
    EXPECT_EQ(display->property("class").toString() == "simpleDisplayWidget", GetParam().styledAsOverlay);
    QSignalSpy hideRequests(display.get(), &AdditionalDisplayWidget::requestHide);

    QTest::mouseDClick(display.get(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));

    EXPECT_EQ(hideRequests.count(), GetParam().doubleClickSwitchesOff ? 1 : 0);
}

template <typename Display> DisplayCase displayCase(std::string name, const char* objectName, bool switchesOff = true)
{
    return {std::move(name), [] { return std::make_unique<Display>(); }, objectName, switchesOff};
}

INSTANTIATE_TEST_SUITE_P(EveryDisplay, OverlayDisplayTest,
    ::testing::Values(displayCase<FpsDisplay>("frame rate", "FpsDisplay"),
        displayCase<LogDateTimeDisplay>("log time", "LogDateTimeDisplay"),
        displayCase<SonarDetailsDisplay>("sonar details", "SonarDetailsDisplay"),
        displayCase<SonarParametersDisplay>("sonar parameters", "SonarParametersDisplay"),
        displayCase<CoordinateDisplay>("mouse position", "CoordinateDisplay"),
        displayCase<EnvironmentalConditionsDisplay>("environment", "EnvironmentalConditionsDisplay"),
        displayCase<StatusDiagnosticsDisplay>("status", "StatusDiagnosticsDisplay"),
        DisplayCase {
            "attitude", [] { return std::make_unique<AttitudeDisplayContainer>(); }, "attitudeDisplay", true, false},
        displayCase<RecordingTimeDisplay>("recording time", "RecordingTimeDisplay", false)),
    Testing::CaseName());

// The bottom-right corner resizes: the pointer over it shows the resize cursor, a drag from it grows the display by
// the pointer's travel and shrinks it only down to what its contents need; a drag anywhere else moves it.
TEST(AdditionalDisplayWidgetTest, TheCornerResizesDownToTheSizeHintAndTheRestDrags)
{
    OverlayHost host;
    auto owned = std::make_unique<SonarParametersDisplay>();
    SonarParametersDisplay& display = host.adopt(owned);
    const QSize start = display.size();
    const QPoint corner(start.width() - 4, start.height() - 4);

    sendPointerAt(display, QEvent::MouseMove, corner, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(display.cursor().shape(), Qt::SizeFDiagCursor);
    sendPointerAt(display, QEvent::MouseButtonPress, corner);
    sendPointerAt(display, QEvent::MouseMove, corner + QPoint(30, 20), Qt::NoButton);
    EXPECT_EQ(display.size(), start + QSize(30, 20));
    sendPointerAt(display, QEvent::MouseMove, QPoint(2, 2), Qt::NoButton);
    EXPECT_EQ(display.size(), display.sizeHint());
    sendPointerAt(display, QEvent::MouseButtonRelease, QPoint(2, 2), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(display.pos(), QPoint(100, 100)) << "resizing moved the display";

    const QSize resized = display.size();
    sendPointerAt(display, QEvent::MouseMove, QPoint(5, 5), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(display.cursor().shape(), Qt::OpenHandCursor);
    GUI::Testing::dragBy(&display, display.mapToGlobal(QPoint(5, 5)), {QPoint(40, 30)});
    EXPECT_EQ(display.pos(), QPoint(140, 130));
    EXPECT_EQ(display.size(), resized);
}

// New values that need more room widen the display; smaller ones never shrink it.
TEST(AdditionalDisplayWidgetTest, ADisplayGrowsToFitItsTextButNeverShrinksByItself)
{
    OverlayHost host;
    auto fps = std::make_unique<FpsDisplay>();
    auto logTime = std::make_unique<LogDateTimeDisplay>();
    host.adopt(fps);
    host.adopt(logTime);

    fps->updateDataRate(123456789.0f);
    logTime->setLogTimeZone("America/Argentina/ComodRivadavia");
    logTime->setFrameTimestamp(253402300799000); // the last second of year 9999, in a long zone name
    logTime->setLogTimeZone("Not/A_Zone");

    for (AdditionalDisplayWidget* display :
        {static_cast<AdditionalDisplayWidget*>(fps.get()), static_cast<AdditionalDisplayWidget*>(logTime.get())}) {
        SCOPED_TRACE(display->objectName().toStdString());
        const QSize grown = display->size();
        EXPECT_GE(grown.width(), display->sizeHint().width());
        fps->updateDataRate(0.0f);
        logTime->setFrameTimestamp(0);
        EXPECT_EQ(display->size(), grown);
    }
    EXPECT_EQ(textOf(*fps, "dataRateLabel"), "(0.00Mb/s)");
    EXPECT_EQ(textOf(*logTime, "logDateTime"), "Thu 1 January 1970 00:00:00 UTC") << "an unknown zone reads as UTC";
}

// A display switched off counts as off at once, while it fades out, and is hidden when the fade has ended.
TEST(AdditionalDisplayWidgetTest, SwitchingOffFadesOutThenHides)
{
    OverlayHost host;
    auto owned = std::make_unique<FpsDisplay>();
    FpsDisplay& display = host.adopt(owned);
    display.hide();

    display.setWidgetVisibility(true);
    EXPECT_TRUE(display.isVisible());
    EXPECT_TRUE(display.isShownOnParent());

    display.setWidgetVisibility(false);
    EXPECT_FALSE(display.isShownOnParent());
    EXPECT_TRUE(waitUntil([&] { return display.isHidden(); }));
}

// The rows of a failure and of a pause appear only while they apply, and the display grows and shrinks with them;
// statuses without a name keep the last one shown.
TEST(StatusDiagnosticsDisplayTest, OptionalRowsComeAndGoAndTheDisplayFollows)
{
    StatusDiagnosticsDisplay display(nullptr);
    const int fiveRows = display.height();
    EXPECT_FALSE(isRowShown(display, "transmitCircuitLabel"));
    EXPECT_FALSE(isRowShown(display, "pausedLabel"));

    display.setSsblPauseReason(true, static_cast<SsblPauseReason>(3));
    EXPECT_TRUE(isRowShown(display, "pausedLabel"));
    EXPECT_TRUE(isRowShown(display, "pauseReason"));
    EXPECT_EQ(textOf(display, "pauseReason"), "Unknown");
    EXPECT_GT(display.height(), fiveRows);
    display.setSsblPauseReason(true, SsblPauseReason::Brownout);
    EXPECT_EQ(textOf(display, "pauseReason"), "Brownout");

    display.setTransmitCircuitFailure(true);
    EXPECT_TRUE(isRowShown(display, "transmitCircuitLabel"));
    EXPECT_EQ(textOf(display, "transmitCircuitLabel"), "Transmit circuit failure:");
    EXPECT_EQ(textOf(display, "transmitCircuitStatus"), "Yes");

    display.setSsblPauseReason(false, SsblPauseReason::MagneticSwitch);
    display.setTransmitCircuitFailure(false);
    EXPECT_FALSE(isRowShown(display, "pausedLabel"));
    EXPECT_FALSE(isRowShown(display, "pauseReasonLabel"));
    EXPECT_FALSE(isRowShown(display, "transmitCircuitStatus"));
    EXPECT_EQ(display.height(), fiveRows);
    EXPECT_EQ(textOf(display, "pauseReason"), "Brownout") << "a hidden reason keeps its text";

    display.setTemperatureStatus(static_cast<TemperatureStatus>(2));
    EXPECT_EQ(textOf(display, "temperatureStatus"), "N/A");
    display.setTemperatureStatus(TemperatureStatus::OverheatWarning);
    display.setTemperatureStatus(static_cast<TemperatureStatus>(2));
    EXPECT_EQ(textOf(display, "temperatureStatus"), "Overheat Warning");

    display.setCapabilities({false, true});
    EXPECT_EQ(textOf(display, "pressureSensorEquipped"), "No");
    EXPECT_EQ(textOf(display, "ahrsEquipped"), "Yes");
    EXPECT_EQ(textOf(display, "pressureSensorLabel"), "Equipped wih pressure sensor:");
}

// Values are converted with the units the application holds at each update: a change of unit shows at the next
// value. Texts from the sonar are shown as they are, never as markup.
TEST(OverlayUnitsTest, EachUpdateUsesTheUnitsOfThatMoment)
{
    LumoraApplication& application = *LumoraApplication::instance();
    SonarParametersDisplay parameters;
    CoordinateDisplay position;
    StatusDiagnosticsDisplay status(nullptr);
    SonarDetailsDisplay details;
    const auto image = Talvex::TalvexImage(2, 1, 2.5, 50.0, 1200000.0, {-100, 100}, {0, 0});

    parameters.updateValues(image);
    position.setCartesian(1.5, -2.0);
    position.setPolar(2.5, -12.346);
    status.setInternalTemperature(308.15);
    EXPECT_EQ(textOf(parameters, "rangeValue"), "2.50m");
    EXPECT_EQ(textOf(parameters, "gainValue"), "50%");
    EXPECT_EQ(textOf(parameters, "frequencyValue"), "1.2MHz");
    EXPECT_EQ(textOf(position, "xValue"), "1.50m");
    EXPECT_EQ(textOf(position, "yValue"), "-2.00m");
    EXPECT_EQ(textOf(position, "rValue"), "2.50m");
    EXPECT_EQ(textOf(position, "thetaValue"), "-12.35°");
    EXPECT_EQ(textOf(status, "temperature"), "308.15 K");

    application.changeDistanceUnit(LumoraApplication::Feet);
    application.changeTemperatureUnit(LumoraApplication::Celsius);
    parameters.updateValues(image);
    position.setCartesian(1.5, -2.0);
    position.setPolar(2.5, -12.346);
    status.setInternalTemperature(308.15);
    EXPECT_EQ(textOf(parameters, "rangeValue"), "8.20ft");
    EXPECT_EQ(textOf(position, "xValue"), "4.92ft");
    EXPECT_EQ(textOf(position, "thetaValue"), "-12.35°");
    EXPECT_EQ(textOf(status, "temperature"), "35.00 °C");

    details.setModelName("<b>R38</b>");
    details.setIP("");
    const auto* model = details.findChild<QLabel*>("modelName");
    EXPECT_EQ(model->text().toStdString(), "<b>R38</b>");
    EXPECT_EQ(model->textFormat(), Qt::PlainText);
    EXPECT_EQ(textOf(details, "ipAddress"), "");
    status.setFirmwareVersion("1.2<i>3");
    EXPECT_EQ(status.findChild<QLabel*>("firmwareVersion")->textFormat(), Qt::PlainText);
}

// Pressure, depth and temperature in the chosen units; a reading that is not a number shows "-" and leaves the
// depth's zero alone; a new sonar or log file starts again at depth 0.
TEST(EnvironmentalConditionsDisplayTest, ShowsReadingsAndStartsEachSonarAtDepthZero)
{
    LumoraApplication& application = *LumoraApplication::instance();
    application.changePressureUnit(LumoraApplication::Bar);
    application.changeTemperatureUnit(LumoraApplication::Celsius);
    EnvironmentalConditionsDisplay display(nullptr);
    const double nan = std::numeric_limits<double>::quiet_NaN();

    display.updateEnvironmentalConditions({101325.0, 293.15, 0.0});
    EXPECT_EQ(textOf(display, "pressure"), "1.01 bar");
    EXPECT_EQ(textOf(display, "depth"), "0.0m");
    EXPECT_EQ(textOf(display, "temperature"), "20.00 °C");

    display.updateEnvironmentalConditions({nan, nan, 0.0});
    EXPECT_EQ(textOf(display, "pressure"), "-");
    EXPECT_EQ(textOf(display, "depth"), "-");
    EXPECT_EQ(textOf(display, "temperature"), "-");

    display.updateEnvironmentalConditions({101325.0 + 2 * 9810.0, 293.15, 0.0});
    EXPECT_EQ(textOf(display, "depth"), "2.0m");

    display.clearReadings();
    EXPECT_EQ(textOf(display, "pressure"), "-");
    EXPECT_EQ(textOf(display, "temperature"), "-");
    display.updateEnvironmentalConditions({5000.0, 293.15, 0.0});
    EXPECT_EQ(textOf(display, "depth"), "0.0m");
    EXPECT_EQ(display.getDepthReference().getState(), DepthReference::FollowsLowestPressure);
}

// The recording mark is a real animation, and the overlay cannot be dragged.
TEST(RecordingTimeDisplayTest, ShowsAnAnimatedMarkAndCannotBeDragged)
{
    RecordingTimeDisplay display(nullptr);
    const auto* mark = display.findChild<QLabel*>("recording");
    ASSERT_NE(mark->movie(), nullptr);
    EXPECT_TRUE(mark->movie()->isValid());
    EXPECT_GT(mark->movie()->frameCount(), 1);
    EXPECT_FALSE(mark->movie()->currentPixmap().isNull());
    EXPECT_FALSE(display.draggingIsEnabled());
    EXPECT_TRUE(display.isHidden());
}

// Each recording counts from 00:00:00, and a step that comes late (the interface was busy) shows the time that has
// really passed, not one second more than the last step.
TEST(RecordingTimeDisplayTest, CountsFromZeroAndShowsTheTrueTimeAfterAStall)
{
    OverlayHost host;
    std::int64_t nowMs = 5000000;
    auto owned = std::make_unique<RecordingTimeDisplay>([&nowMs] { return nowMs; });
    RecordingTimeDisplay& display = host.adopt(owned);
    display.hide();

    display.startAndShow();
    EXPECT_EQ(textOf(display, "recordingTime"), "00:00:00");
    EXPECT_TRUE(display.isVisible());
    // The interface busy for over two seconds: the timer's first step comes only now.
    nowMs += 2300;
    ASSERT_TRUE(waitUntil([&] { return textOf(display, "recordingTime") != "00:00:00"; }));
    EXPECT_EQ(textOf(display, "recordingTime"), "00:00:02");

    display.resetAndHide();
    EXPECT_TRUE(waitUntil([&] { return display.isHidden(); }));
    nowMs += 60000;
    display.startAndShow();
    EXPECT_EQ(textOf(display, "recordingTime"), "00:00:00") << "the last recording's time is shown";
    nowMs += 1200;
    display.updateRecordingTime();
    EXPECT_EQ(textOf(display, "recordingTime"), "00:00:01") << "not counted from the last recording's start";
    display.resetAndHide();
}

// Notes in which of the host's repaint passes the recording mark, the recording time and another widget last painted.
class RepaintPasses : public QObject
{
public:
    RepaintPasses(QWidget& host, const QWidget& mark, const QWidget& time, const QWidget& other)
        : host(&host)
        , watched {&mark, &time, &other}
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~RepaintPasses() override { QCoreApplication::instance()->removeEventFilter(this); }

    void forget() { last = {-1, -1, -1}; }
    int markPass() const { return last[0]; }
    int timePass() const { return last[1]; }
    int otherPass() const { return last[2]; }

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::UpdateRequest && object == host) {
            ++pass;
        }
        for (std::size_t i = 0; i < watched.size(); ++i) {
            if (event->type() == QEvent::Paint && object == watched[i]) {
                last[i] = pass;
            }
        }
        return false;
    }

private:
    QWidget* host;
    std::array<const QWidget*, 3> watched;
    std::array<int, 3> last {-1, -1, -1};
    int pass = 0;
};

// Over the live fan display every repaint pass composes the whole window: a new frame of the recording mark waits for
// the window's next pass instead of taking one of its own, and without other repaints it is shown all the same.
TEST(RecordingTimeDisplayTest, NewFramesOfTheMarkWaitForTheWindowsNextRepaintPass)
{
    OverlayHost host;
    QWidget other(&host.get()); // stands for the fan display, repainted for every ping
    other.setGeometry(400, 300, 40, 40);
    other.show();
    auto owned = std::make_unique<RecordingTimeDisplay>();
    RecordingTimeDisplay& display = host.adopt(owned);
    display.hide();
    const auto* mark = display.findChild<QLabel*>("recording");
    const auto* time = display.findChild<QLabel*>("recordingTime");
    QMovie* movie = mark->movie();
    RepaintPasses passes(host.get(), *mark, *time, other);
    display.startAndShow();
    ASSERT_TRUE(waitUntil([&] {
        const auto* fade = qobject_cast<QGraphicsOpacityEffect*>(display.graphicsEffect());
        return fade == nullptr || fade->opacity() >= 1.0;
    }));

    for (int frame = 0; frame < 3; ++frame) {
        QSignalSpy changes(movie, &QMovie::frameChanged);
        ASSERT_TRUE(changes.wait(2000));
        QElapsedTimer sinceChange;
        sinceChange.start();
        passes.forget();
        // A pass that the new frame asked for by itself would run now.
        QCoreApplication::processEvents();
        if (sinceChange.elapsed() < RecordingTimeDisplay::frameWaitMs && passes.markPass() >= 0) {
            EXPECT_EQ(passes.markPass(), passes.timePass()) << "the new frame took a pass of its own";
        }
        other.update();
        ASSERT_TRUE(waitUntil([&] { return passes.otherPass() >= 0; }));
        EXPECT_EQ(passes.markPass(), passes.otherPass());
    }

    QSignalSpy changes(movie, &QMovie::frameChanged);
    ASSERT_TRUE(changes.wait(2000));
    passes.forget();
    EXPECT_TRUE(waitUntil([&] { return passes.markPass() >= 0; }));
    display.resetAndHide();
}

// The round frame of the attitude indicator: the circle inside it takes the pointer, the corners do not.
TEST(AttitudeDisplayContainerTest, IsARoundFrameAtItsStartingPlace)
{
    AttitudeDisplayContainer display;
    EXPECT_EQ(display.geometry(), QRect(82, 10, 260, 260));
    EXPECT_TRUE(display.mask().contains(QPoint(130, 130)));
    EXPECT_TRUE(display.mask().contains(QPoint(130, 6)));
    EXPECT_FALSE(display.mask().contains(QPoint(10, 10)));
    EXPECT_FALSE(display.mask().contains(QPoint(130, 3)));
}

} // namespace
