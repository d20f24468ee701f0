// The window's connections: the order in which the receivers of one controller signal run, delivery from other
// threads, the toast for a failed connection, and the units handed to the fan display.
#include "app/Application/LumoraApplication.h"
#include "app/Controller/MainController.h"
#include "app/Toolbars/DisplayControl/DisplayControlToolbar.h"
#include "app/Toolbars/Playback/PlaybackToolbar.h"
#include "app/Window/LumoraWindow.h"
#include "app/testing/AppTestSupport.h"
#include "app/tests/WindowTestSupport.h"
#include "gui/testing/EventLoopWait.h"
#include "gui/testing/PointerEvents.h"
#include "talvex-visualisation/tests/TestImages.h"

#include <QApplication>
#include <QImage>
#include <QMetaMethod>
#include <QStackedWidget>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

using namespace CorvaneNerith;
using namespace CorvaneNerith::TalvexLumora;
using namespace CorvaneNerith::TalvexLumora::WindowTesting;
using GUI::Testing::waitUntil;
using GUI::Widgets::Notifications::Toast;
using Talvex::Visualisation::FanDisplayOptions::MeasurementMode;

namespace {

// Appends its label to the shared sequence whenever a signal connected to it arrives, and notes whether that
// happened on the GUI thread.
class Marker : public QObject
{
    Q_OBJECT

public:
    Marker(QString label, QStringList& sequence)
        : label(std::move(label))
        , sequence(sequence)
    {
    }
    bool arrivedOnlyOnTheGuiThread() const { return onGuiThreadOnly; }

public slots:
    void mark()
    {
        onGuiThreadOnly = onGuiThreadOnly && QThread::currentThread() == qApp->thread();
        sequence << label;
    }

private:
    QString label;
    QStringList& sequence;
    bool onGuiThreadOnly = true;
};

// Appends its label with "shown" or "hidden" whenever the watched widget is shown or hidden.
class VisibilityMarker : public QObject
{
public:
    VisibilityMarker(QWidget& watched, QString label, QStringList& sequence)
        : label(std::move(label))
        , sequence(sequence)
    {
        watched.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent) {
            sequence << label + (event->type() == QEvent::ShowToParent ? " shown" : " hidden");
        }
        return false;
    }

private:
    QString label;
    QStringList& sequence;
};

// A controller announcement and the receivers it reaches, in the order they must run. "before" and "after" are
// receivers connected before the window was built and after it was shown: every receiver the window connected runs
// between them. A component that joins one of these signals adds the spy that shows its receiver below, and its
// entry at its place in the row.
struct Announcement
{
    const char* signal;
    std::function<void(MainController&)> emitOn;
    QStringList receivers;
};

std::vector<Announcement> announcements()
{
    using C = MainController;
    return {
        {"connectedToSonar()", [](C& c) { Q_EMIT c.connectedToSonar(); },
            {"main toolbar: sonar list button hidden", "display-control toolbar: readings cleared",
                "window: sonar page"}},
        {"sonarDetails(uint32_t,std::string,std::string,std::string)",
            [](C& c) { Q_EMIT c.sonarDetails(5, "R38w", "10.0.0.5", "255.0.0.0"); },
            {"display-control toolbar: details", "window: title Talvex R38w [5]"}},
        {"newImage(T::TalvexImage)",
            [](C& c) { Q_EMIT c.newImage(Talvex::Visualisation::Testing::makeUniformImage(32, 50, 200)); },
            {"fan display: image", "display-control toolbar: image"}},
        {"disconnectedFromSonar()", [](C& c) { Q_EMIT c.disconnectedFromSonar(); },
            {"main toolbar: sonar list button shown", "window: home page", "window: title "}},
        {"logFileOpened(std::string)", [](C& c) { Q_EMIT c.logFileOpened("survey.talvex"); },
            {"main toolbar: sonar list button hidden", "window: title survey.talvex", "window: sonar page"}},
        {"logFileClosed()", [](C& c) { Q_EMIT c.logFileClosed(); },
            {"main toolbar: sonar list button shown", "window: home page", "window: title "}},
        {"loggingStarted()", [](C& c) { Q_EMIT c.loggingStarted(); }, {"capture toolbar: stop button shown"}},
    };
}

// The program started step by step, so that receivers can be connected before the window exists.
class ReceiverOrderTest : public ::testing::TestWithParam<bool>
{
protected:
    ReceiverOrderTest()
        : application(*LumoraApplication::instance())
        , controller(*application.getController())
    {
        application.setUpApplication(qobject_cast<QApplication*>(QCoreApplication::instance()));
        application.setUpdateToolPath({});
        markAll("before");
        // The fan display tells its frame rate when it takes an image and then once a second by its own timer: only
        // what it tells while an image is being delivered is its taking of that image.
        QObject::connect(&controller, &MainController::newImage, &imageDelivery, [this] { imageDelivered = true; });
        window = std::make_unique<LumoraWindow>();
        QObject::connect(&part<QStackedWidget>(*window, "mainDisplayArea"), &QStackedWidget::currentChanged,
            [this](int page) { sequence << (page == 0 ? "window: sonar page" : "window: home page"); });
        QObject::connect(window.get(), &QWidget::windowTitleChanged,
            [this](const QString& title) { sequence << "window: title " + title; });
        QObject::connect(&fanDisplay(*window), &Talvex::Visualisation::FanDisplay::frameRateChanged,
            [this] {
                if (imageDelivered) {
                    sequence << "fan display: image";
                }
            });
        auto& displayControls = part<DisplayControlToolbar>(*window, "displayControlsToolbar");
        QObject::connect(&displayControls, &DisplayControlToolbar::newParams,
            [this] { sequence << "display-control toolbar: image"; });
        QObject::connect(&displayControls, &DisplayControlToolbar::sonarDetailsReceived,
            [this] { sequence << "display-control toolbar: details"; });
        QObject::connect(&displayControls, &DisplayControlToolbar::sonarConnected,
            [this] { sequence << "display-control toolbar: readings cleared"; });
        listButtonMarker = std::make_unique<VisibilityMarker>(
            part(*window, "sonarListButton"), "main toolbar: sonar list button", sequence);
        stopButtonMarker = std::make_unique<VisibilityMarker>(
            part(*window, "stopRecordingButton"), "capture toolbar: stop button", sequence);
        application.setMainWindow(window.get());
        markAll("after");
        QObject::connect(&controller, &MainController::newImage, &imageDelivery, [this] { imageDelivered = false; });
    }

    ~ReceiverOrderTest() override { Testing::quitApplication(); }

    // Emitted on the GUI thread, or on a thread of its own as the sonar and player threads do: either way every
    // receiver runs once, on the GUI thread, in the order of emission and, within one signal, in the order of its row.
    void expectRowsInOrder(bool fromAnotherThread)
    {
        QStringList expected;
        for (const Announcement& announcement : announcements()) {
            expected << "before" << announcement.receivers << "after";
        }
        sequence.clear();

        if (fromAnotherThread) {
            std::thread emitter([this] {
                for (const Announcement& announcement : announcements()) {
                    announcement.emitOn(controller);
                }
            });
            emitter.join();
            EXPECT_TRUE(sequence.isEmpty()) << "delivered on the emitting thread";
            ASSERT_TRUE(waitUntil([&] { return sequence.size() >= expected.size(); }));
            QCoreApplication::processEvents();
        } else {
            for (const Announcement& announcement : announcements()) {
                announcement.emitOn(controller);
            }
        }

        EXPECT_EQ(sequence, expected);
        for (const auto& marker : markers) {
            EXPECT_TRUE(marker->arrivedOnlyOnTheGuiThread());
        }
    }

    void markAll(const QString& label)
    {
        markers.push_back(std::make_unique<Marker>(label, sequence));
        const QMetaMethod mark
            = markers.back()->metaObject()->method(markers.back()->metaObject()->indexOfSlot("mark()"));
        for (const Announcement& announcement : announcements()) {
            const int index = controller.metaObject()->indexOfSignal(announcement.signal);
            ASSERT_GE(index, 0) << announcement.signal;
            QObject::connect(&controller, controller.metaObject()->method(index), markers.back().get(), mark);
        }
    }

    LumoraApplication& application;
    MainController& controller;
    QStringList sequence;
    std::vector<std::unique_ptr<Marker>> markers;
    // Lives on the GUI thread, so that its two receivers of newImage are delivered there in their places in the row.
    QObject imageDelivery;
    bool imageDelivered = false;
    std::unique_ptr<LumoraWindow> window;
    std::unique_ptr<VisibilityMarker> listButtonMarker;
    std::unique_ptr<VisibilityMarker> stopButtonMarker;
};

TEST_P(ReceiverOrderTest, ReceiversRunOnceInTheOrderOfTheirRows)
{
    expectRowsInOrder(GetParam());
}

// While the export dialog is open its preview takes the fan display's place in the image's row; once it has closed,
// every row runs in its order again, also past the receivers connected after the window.
TEST_P(ReceiverOrderTest, RowsKeepTheirOrderOnceTheExportDialogHasClosed)
{
    auto& playback = part<PlaybackToolbar>(*window, "playbackToolbar");
    QObject::connect(&playback, &PlaybackToolbar::newImageReceived, [this] { sequence << "export preview: image"; });
    for (int opening = 1; opening <= 2; ++opening) {
        SCOPED_TRACE(opening);
        Q_EMIT playback.exportModalOpened();
        sequence.clear();
        Q_EMIT controller.newImage(Talvex::Visualisation::Testing::makeUniformImage(32, 50, 200));
        EXPECT_EQ(
            sequence, QStringList({"before", "export preview: image", "display-control toolbar: image", "after"}));
        Q_EMIT playback.exportModalClosed();
    }
    expectRowsInOrder(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Emitted, ReceiverOrderTest, ::testing::Values(false, true),
    [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "FromAnotherThread" : "OnTheGuiThread"; });

// A failed connection shows one error toast that goes by itself, and changes nothing else.
TEST(LumoraWindowWiringTest, AFailedConnectionShowsOneToastAndChangesNothingElse)
{
    Testing::RunningProgram program;
    LumoraWindow& window = program.getWindow();
    const std::vector<std::string> toolbarsBefore = seenToolbars(window);

    Q_EMIT program.getController().connectionFailed();

    std::vector<Toast*> shown;
    for (Toast* toast : window.findChildren<Toast*>()) {
        if (toast->isVisible()) {
            shown.push_back(toast);
        }
    }
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(Testing::getShownToastTexts(window), QStringList {"Failed to connect."});
    EXPECT_TRUE(shown[0]->property("class").toString().contains("error"));
    EXPECT_EQ(window.getMode(), Home);
    EXPECT_EQ(currentPage(window), 1);
    EXPECT_TRUE(window.windowTitle().isEmpty());
    EXPECT_EQ(seenToolbars(window), toolbarsBefore);
    EXPECT_TRUE(waitUntil([&] { return Testing::getShownToastTexts(window).isEmpty(); }))
        << "the toast stays until closed";
}

// The fan display draws with the units the application lends: a change of unit changes its range labels and its
// measurement read-out at once, and the unit of the start (handed over when the interface was built) brings the
// first picture back.
TEST(LumoraWindowWiringTest, AUnitChangeReachesTheFanDisplaysReadOut)
{
    Testing::RunningProgram program;
    LumoraWindow& window = program.getWindow();
    LumoraApplication& application = program.getApplication();
    auto& fan = fanDisplay(window);
    ASSERT_TRUE(resizeWindow(window, 1200, 800));
    Q_EMIT program.getController().connectedToSonar();
    Q_EMIT program.getController().newImage(Talvex::Visualisation::Testing::makeUniformImage(64, 100, 120));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(waitUntil([&] { return fan.isValid(); }));

    const struct
    {
        const char* quantity;
        MeasurementMode tool;
        std::function<void()> changeUnit;
        std::function<void()> changeBack;
    } cases[] = {
        {"distance", MeasurementMode::StraightLine, [&] { application.changeDistanceUnit(LumoraApplication::Feet); },
            [&] { application.changeDistanceUnit(LumoraApplication::Metres); }},
        {"area", MeasurementMode::RectangleArea, [&] { application.changeAreaUnit(LumoraApplication::SquareFeet); },
            [&] { application.changeAreaUnit(LumoraApplication::SquareMetres); }},
    };
    for (const auto& quantity : cases) {
        SCOPED_TRACE(quantity.quantity);
        fan.setMeasurementMode(quantity.tool);
        const QPoint centre(fan.width() / 2, fan.height() / 2);
        GUI::Testing::dragBy(&fan, fan.mapToGlobal(centre - QPoint(60, 80)), {QPoint(60, 60), QPoint(60, 60)});
        const QImage first = fan.grabFramebuffer();

        quantity.changeUnit();
        const QImage changed = fan.grabFramebuffer();
        quantity.changeBack();
        const QImage back = fan.grabFramebuffer();

        EXPECT_NE(changed, first);
        EXPECT_EQ(back, first);
    }
}

} // namespace

#include "LumoraWindowWiringTest.moc"
