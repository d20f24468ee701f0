// The export dialog in the real window with the real controller and a log file written by the log library: the
// controller's images handed to the preview while it is open and back afterwards, and the log-file exports from it
// ending with their toasts.
#include "app/Controller/MainController.h"
#include "app/tests/ExportDialogTestSupport.h"
#include "app/tests/WindowTestSupport.h"
#include "gui/Widgets/Controls/RangeSlider.h"
#include "gui/Widgets/Controls/ToggleSwitch.h"
#include "gui/testing/EventLoopWait.h"
#include "logging/SqliteLogFile.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMetaMethod>
#include <QPoint>
#include <QRect>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

using namespace CorvaneNerith;
using namespace CorvaneNerith::TalvexLumora;
using namespace CorvaneNerith::TalvexLumora::ExportDialogTesting;
using GUI::Testing::waitUntil;
using GUI::Widgets::Controls::RangeSlider;
using GUI::Widgets::Controls::ToggleSwitch;
using Talvex::Visualisation::FanDisplay;

namespace {

// How many receivers the controller's images have.
int imageReceivers(const MainController& controller)
{
    struct Access : QObject
    {
        using QObject::receivers;
    };
    const QByteArray signal
        = QByteArray::number(QSIGNAL_CODE) + QMetaMethod::fromSignal(&MainController::newImage).methodSignature();
    return (controller.*(&Access::receivers))(signal.constData());
}

// While the dialog is open the preview, not the main display, gets the controller's images, starting with the first
// frame and looking like the main display; afterwards the main display gets them again. However often it opens, the
// main display ends up with exactly one connection: each frame is drawn once.
TEST(ExportWindowTest, ImagesGoToThePreviewWhileOpenAndBackAfterwards)
{
    ProgramWithLog p;
    ASSERT_NE(p.modal, nullptr);
    EXPECT_EQ(p.modal->parentWidget(), &WindowTesting::fanDisplay(p.window)) << "drawn over the main display";
    const int receiversBefore = imageReceivers(p.controller);
    QSignalSpy previewImages(&p.toolbar(), &PlaybackToolbar::newImageReceived);
    QSignalSpy looks(&p.toolbar(), &PlaybackToolbar::displaySettingsReceived);
    QSignalSpy frames(&p.controller, &MainController::framePlayed);

    for (int opening = 1; opening <= 3; ++opening) {
        SCOPED_TRACE(opening);
        p.controller.readLogEntry(7);
        ASSERT_TRUE(waitUntil([&] { return !frames.isEmpty() && frames.last().at(0).toInt() == 7; }));
        frames.clear();
        previewImages.clear();
        runExportDialog(p.exportButton(), *p.modal, [&](ExportModal& modal) {
            EXPECT_TRUE(waitUntil([&] { return !previewImages.isEmpty(); })) << "the first frame never came";
            EXPECT_EQ(frames.size(), 1);
            EXPECT_EQ(frames.value(0).value(0).toInt(), 0);
            EXPECT_EQ(looks.size(), opening);
            modal.hide();
        });
    }
    EXPECT_EQ(imageReceivers(p.controller), receiversBefore);

    previewImages.clear();
    p.controller.readLogEntry(12);
    ASSERT_TRUE(waitUntil([&] { return !frames.isEmpty() && frames.last().at(0).toInt() == 12; }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(previewImages.isEmpty());
}

// Whatever the export dialog's preview showed, closing it leaves playback on the frame shown before it opened: the
// main display, the scrub control and the log time show that frame, and Play goes on with the next one.
TEST(ExportWindowTest, ClosingTheDialogReturnsToTheFrameShownBefore)
{
    const struct
    {
        const char* name;
        std::function<void(ExportModal&)> close;
        const char* toast;
    } cases[] = {
        {"Cancel",
            [](ExportModal& modal) { modal.findChild<QAbstractButton*>(QStringLiteral("cancelButton"))->click(); },
            nullptr},
        {"Log file", [](ExportModal& modal) { chooseFromMenu(modal, QStringLiteral("Log file")); },
            "Export finished successfully!"},
        {"Legacy log file", [](ExportModal& modal) { chooseFromMenu(modal, QStringLiteral("Legacy log file")); },
            "Export finished successfully!"},
        {"Video, then Cancel in its options",
            [](ExportModal& modal) {
                chooseVideo(modal);
                modal.getVideoOptionsDialog()->findChild<QAbstractButton*>(QStringLiteral("cancelButton"))->click();
            },
            nullptr},
    };
    constexpr int pausedAt = 17;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // A second between pings: each frame has a log time of its own.
            ProgramWithLog p(1000);
            FanDisplay& fan = WindowTesting::fanDisplay(p.window);
            const auto& scrub = WindowTesting::part<QSlider>(p.window, "scrubSlider");
            const auto& scrubTime = WindowTesting::part<QLabel>(p.window, "timeLabel");
            const auto& logTime = WindowTesting::part<QLabel>(p.window, "logDateTime");
            const QString firstLogTime = logTime.text();
            p.controller.readLogEntry(pausedAt);
            ASSERT_EQ(scrub.value(), pausedAt);
            const QString shownTime = scrubTime.text();
            const QString shownLogTime = logTime.text();
            ASSERT_NE(shownLogTime, firstLogTime);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&p.window));
            WindowTesting::settleLayouts();
            const QImage shownPicture = fan.grabFramebuffer();
            ASSERT_FALSE(shownPicture.isNull());

            QSignalSpy frames(&p.controller, &MainController::framePlayed);
            runExportDialog(p.exportButton(), *p.modal, [&](ExportModal& modal) {
                modal.findChild<RangeSlider*>(QStringLiteral("exportRangeSlider"))->setSpan(3, 9);
                c.close(modal);
            });
            if (c.toast != nullptr) {
                EXPECT_TRUE(waitUntil(
                    [&] { return TalvexLumora::Testing::isToastShown(p.window, QString::fromLatin1(c.toast)); }));
            }
            ASSERT_FALSE(frames.isEmpty());
            EXPECT_EQ(frames.last().at(0).toInt(), pausedAt) << "the frame shown last";
            EXPECT_EQ(scrub.value(), pausedAt);
            EXPECT_EQ(scrubTime.text(), shownTime);
            EXPECT_EQ(logTime.text(), shownLogTime);
            EXPECT_EQ(fan.grabFramebuffer(), shownPicture);

            frames.clear();
            p.toolbar().findChild<QAbstractButton*>(QStringLiteral("playButton"))->click();
            EXPECT_TRUE(waitUntil([&] { return !frames.isEmpty(); }));
            p.toolbar().findChild<QAbstractButton*>(QStringLiteral("pauseButton"))->click();
            ASSERT_FALSE(frames.isEmpty());
            EXPECT_EQ(frames.first().at(0).toInt(), pausedAt + 1) << "playing goes on after the frame shown";
        }
        TalvexLumora::Testing::quitApplication();
    }
}

// Open over the fan display, the dialog follows the window's resizes: 30 pixels free on each side, centred.
TEST(ExportWindowTest, ResizingTheWindowKeepsTheDialogInsideTheDisplayWithItsMargin)
{
    ProgramWithLog p;
    const QWidget& display = WindowTesting::fanDisplay(p.window);
    std::vector<QRect> margins;
    runExportDialog(p.exportButton(), *p.modal, [&](ExportModal& modal) {
        for (const QSize& size : {QSize(1400, 900), QSize(1100, 700)}) {
            EXPECT_TRUE(WindowTesting::resizeWindow(p.window, size.width(), size.height()));
            WindowTesting::settleLayouts();
            margins.push_back(
                QRect(modal.x(), modal.y(), display.width() - modal.width(), display.height() - modal.height()));
        }
        modal.hide();
    });
    ASSERT_EQ(margins.size(), 2u);
    for (const QRect& margin : margins) {
        EXPECT_EQ(margin.width(), 60);
        EXPECT_EQ(margin.height(), 60);
        EXPECT_NEAR(margin.x(), 30, 1);
        EXPECT_NEAR(margin.y(), 30, 1);
    }
}

// What is topmost at each corner and at the centre of the shown overlay displays of those names belongs to the open
// dialog or is the shade beneath it: no display shows over the dialog or in the free band around it.
void expectNoOverlayDisplayShows(const QWidget& window, const ExportModal& modal, const std::vector<const char*>& names)
{
    const QWidget* shade = window.findChild<QWidget*>(QStringLiteral("export-backdrop"));
    for (const char* name : names) {
        const QWidget& display = WindowTesting::part(window, name);
        ASSERT_TRUE(display.isVisible()) << name;
        const QRect inside = display.rect().adjusted(2, 2, -2, -2);
        for (const QPoint& at :
            {inside.topLeft(), inside.topRight(), inside.bottomLeft(), inside.bottomRight(), inside.center()}) {
            const QWidget* top = QApplication::widgetAt(display.mapToGlobal(at));
            EXPECT_TRUE(top != nullptr && (top == shade || top == &modal || modal.isAncestorOf(top)))
                << name << " shows at " << at.x() << ", " << at.y() << ": "
                << (top != nullptr ? top->metaObject()->className() : "nothing");
        }
    }
}

// The dialog is modal over the main display: while it is open the overlay displays lie beneath it and beneath the
// shade around it, those shown before it opened (the sonar details where they stand by default, across the free band
// above the dialog), one switched on while it is open (the frame rate, stored across the dialog's left edge), and all
// of them once the window has been resized. The shade goes with the dialog.
TEST(ExportWindowTest, NoOverlayDisplayShowsOverTheOpenDialogOrAroundIt)
{
    TalvexLumora::Testing::seedSettings({{QStringLiteral("AdditionalDisplays/fpsDisplayPosition"), QPoint(10, 200)}});
    ProgramWithLog p;
    QWidget& frameRate = WindowTesting::part(p.window, "FpsDisplay");
    runExportDialog(p.exportButton(), *p.modal, [&](ExportModal& modal) {
        {
            SCOPED_TRACE("shown before the dialog opened");
            expectNoOverlayDisplayShows(p.window, modal, {"SonarDetailsDisplay"});
        }
        WindowTesting::part<ToggleSwitch>(p.window, "fpsDisplayToggle").setState(true);
        ASSERT_TRUE(waitUntil([&] { return frameRate.isVisible(); }));
        WindowTesting::settleLayouts();
        ASSERT_EQ(frameRate.pos(), QPoint(10, 200));
        {
            SCOPED_TRACE("switched on while the dialog is open");
            expectNoOverlayDisplayShows(p.window, modal, {"SonarDetailsDisplay", "FpsDisplay"});
        }
        ASSERT_TRUE(WindowTesting::resizeWindow(p.window, 1400, 900));
        WindowTesting::settleLayouts();
        {
            SCOPED_TRACE("the window resized while the dialog is open");
            expectNoOverlayDisplayShows(p.window, modal, {"SonarDetailsDisplay", "FpsDisplay"});
        }
        modal.hide();
    });
    const QWidget* shade = p.window.findChild<QWidget*>(QStringLiteral("export-backdrop"));
    EXPECT_TRUE(shade == nullptr || !shade->isVisible()) << "the shade stayed when the dialog closed";
    const QWidget* top = QApplication::widgetAt(frameRate.mapToGlobal(QPoint(2, 2)));
    EXPECT_TRUE(top == &frameRate || frameRate.isAncestorOf(top)) << "the frame rate is hidden once the dialog closed";
}

// Each log-file export chosen in the dialog runs on the open log and ends with the controller's toast; playback that
// ran is paused first.
TEST(ExportWindowTest, EachLogFileExportEndsWithItsToast)
{
    const struct
    {
        const char* choice;
        const char* file;
    } cases[] = {{"Log file", "survey_exported.talvex"}, {"Legacy log file", "survey_legacy.talvex"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.choice);
        {
            ProgramWithLog p;
            p.toolbar().findChild<QAbstractButton*>(QStringLiteral("playButton"))->click();
            runExportDialog(p.exportButton(), *p.modal, [&](ExportModal& modal) {
                modal.findChild<RangeSlider*>(QStringLiteral("exportRangeSlider"))->setSpan(5, 9);
                chooseFromMenu(modal, QString::fromLatin1(c.choice));
            });
            EXPECT_TRUE(waitUntil([&] {
                return TalvexLumora::Testing::isToastShown(p.window, QStringLiteral("Export finished successfully!"));
            }));
            EXPECT_FALSE(p.toolbar().isPlaying());
            const std::filesystem::path exported = p.folder.getPath() / c.file;
            ASSERT_TRUE(std::filesystem::exists(exported));
            if (std::string(c.choice) == "Log file") {
                const auto entries
                    = Logging::SqliteLogFile(exported).readEntries(-1, -1, Logging::EntryIndexFilter {}, -1);
                EXPECT_EQ(entries.size(), 5u);
            }
        }
        TalvexLumora::Testing::quitApplication();
    }
}

// The play/pause key works while the dialog is open (the dialog is a panel of the window, not a window of its own):
// playback it restarted is paused again before the export leaves.
TEST(ExportWindowTest, PlaybackRestartedByItsKeyWhileOpenIsPausedBeforeTheExport)
{
    ProgramWithLog p;
    bool playingWhileOpen = false;
    bool stillOpenAfterTheKey = false;
    runExportDialog(p.exportButton(), *p.modal, [&](ExportModal& modal) {
        QApplication::setActiveWindow(&p.window);
        QTest::keyClick(&p.window, Qt::Key_Space);
        playingWhileOpen = p.toolbar().isPlaying();
        stillOpenAfterTheKey = modal.isVisible();
        chooseFromMenu(modal, QStringLiteral("Log file"));
    });
    EXPECT_TRUE(playingWhileOpen);
    EXPECT_TRUE(stillOpenAfterTheKey);
    EXPECT_TRUE(waitUntil([&] {
        return TalvexLumora::Testing::isToastShown(p.window, QStringLiteral("Export finished successfully!"));
    }));
    EXPECT_FALSE(p.toolbar().isPlaying());
}

} // namespace
