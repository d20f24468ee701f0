// The export dialog on its own, as a child panel of a stand-in for the main area widget, with its real preview.
#include "app/Export/ExportModal.h"

#include "app/Application/LentWidget.h"
#include "app/Application/LumoraApplication.h"
#include "app/Export/VideoExportOptionsDialog.h"
#include "app/testing/AppTestSupport.h"
#include "app/tests/SliderTestSupport.h"
#include "app/tests/WindowTestSupport.h"
#include "gui/Widgets/Controls/RangeSlider.h"
#include "gui/testing/EventLoopWait.h"
#include "gui/testing/PointerEvents.h"
#include "talvex-visualisation/FanDisplay.h"

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace CorvaneNerith::TalvexLumora;
using CorvaneNerith::GUI::Testing::sendPointerAt;
using CorvaneNerith::GUI::Testing::waitUntil;
using CorvaneNerith::GUI::Widgets::Controls::RangeSlider;
using CorvaneNerith::Talvex::Visualisation::FanDisplay;
using CorvaneNerith::Talvex::Visualisation::FanDisplayOptions::DisplaySettings;

namespace {

// Drops the milliseconds, so a field's limit is compared at the same resolution as the time the
// field displays.
QString text(const QTime& time)
{
    return time.toString("HH:mm:ss");
}

// Takes the first argument of each recorded signal in the order of emission, so one comparison of
// the whole vector catches a skipped, repeated or misordered frame.
std::vector<int> frames(const QSignalSpy& spy)
{
    std::vector<int> result;
    for (const QList<QVariant>& arguments : spy) {
        result.push_back(arguments.at(0).toInt());
    }
    return result;
}

// The dialog as the playback toolbar sets it up: built hidden and frameless without a parent, then configured onto
// the main area widget.
struct Dialog
{
    Dialog()
    {
        // A signal spy keeps arguments as QVariant, so both types carried by exportToVideo have to
        // be known to the meta-type system before a spy listens to it.
        qRegisterMetaType<VideoExportSettings>();
        qRegisterMetaType<DisplaySettings>();
        // The geometry test reckons from this size: 1000 x 700 less 60 each way is the 940 x 640
        // it expects.
        host.resize(1000, 700);
        modal.reset(new ExportModal(nullptr));
        modal->hide();
        modal->setWindowFlags(modal->windowFlags() | Qt::FramelessWindowHint);
        // Until this call getVideoOptionsDialog() returns null, so options() may be used only
        // after it. It also makes the frameless window a child of host.
        modal->configure(&host);
        host.show();
    }

    // The accessors look widgets up by object name and dereference the result unchecked, so these
    // names are a contract with the form: a renamed widget ends the run instead of failing one
    // expectation.
    RangeSlider& slider() const { return *modal->findChild<RangeSlider*>("exportRangeSlider"); }
    QTimeEdit& from() const { return *modal->findChild<QTimeEdit*>("fromTime"); }
    QTimeEdit& to() const { return *modal->findChild<QTimeEdit*>("toTime"); }
    QToolButton& exportButton() const { return *modal->findChild<QToolButton*>("exportButton"); }
    QPushButton& cancelButton() const { return *modal->findChild<QPushButton*>("cancelButton"); }
    FanDisplay& preview() const { return *modal->findChild<FanDisplay*>("exportFanDisplay"); }
    VideoExportOptionsDialog& options() const { return *modal->getVideoOptionsDialog(); }
    // Matches the exact menu text. It throws rather than returning null because it hands out a
    // reference, and the exception fails the test with the missing text in its message.
    QAction& action(const QString& text) const
    {
        for (QAction* action : exportButton().menu()->actions()) {
            if (action->text() == text) {
                return *action;
            }
        }
        throw std::logic_error("no menu action " + text.toStdString());
    }

    // A log announced as the controller does: frame count, then play time.
    void announce(int frameCount, int playTimeMs) const
    {
        // The count goes first because the play time is spread over the frames it gives: 101
        // frames have the last frame 100, and 10000 ms / 100 makes 100 ms per frame.
        modal->logEntriesCounted(frameCount);
        modal->logPlayTimeReceived(playTimeMs);
    }

    // Opened as the toolbar does, without the modal run.
    void open()
    {
        // Empty arguments are enough, since the panel takes its size from its parent; the parent
        // must therefore have its final size by now.
        modal->updateSize({}, {});
        modal->show();
        // Waits for the host because the dialog is a child panel without a window of its own. A
        // failed ASSERT leaves just this function, so the calling test runs on after it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    }

    // The operator drags a handle from one value to another through every value between.
    void drag(int fromValue, int toValue) const
    {
        RangeSlider& s = slider();
        sendPointerAt(s, QEvent::MouseButtonPress, SliderTesting::handleCentre(s, fromValue));
        // The step gives the direction, and the loop stops one step past the target so that the
        // target itself gets a move: drag(0, 30) sends 1 to 30, drag(100, 65) sends 99 down to 65.
        // With equal values no move is sent, just the press and the release.
        const int step = toValue > fromValue ? 1 : -1;
        for (int value = fromValue + step; value != toValue + step; value += step) {
            sendPointerAt(s, QEvent::MouseMove, SliderTesting::handleCentre(s, value), Qt::NoButton);
        }
        // In Qt a release names the button that went up and lists those still held, hence the left
        // button and then none; a move has no causing button.
        sendPointerAt(
            s, QEvent::MouseButtonRelease, SliderTesting::handleCentre(s, toValue), Qt::LeftButton, Qt::NoButton);
    }

    // Declared before modal, so it is destroyed after it and the dialog's holder still finds the
    // parent alive.
    QWidget host;
    LentWidget<ExportModal> modal;
};

// Every export request the dialog made, in one place.
struct Requests
{
    // The spies record from here on, so a test creates this after the steps whose signals must not
    // count.
    explicit Requests(const ExportModal& modal)
        : log(&modal, &ExportModal::exportToLog)
        , legacy(&modal, &ExportModal::exportToLegacyLog)
        , video(&modal, &ExportModal::exportToVideo)
    {
    }

    // The sum lets a test rule out all three kinds at once: zero means no export, and one beside
    // one video request means that no log export came with it.
    int count() const { return log.count() + legacy.count() + video.count(); }

    QSignalSpy log;
    QSignalSpy legacy;
    QSignalSpy video;
};

TEST(ExportModalTest, FormHoldsThePreviewTheRangeAndTheExportChoices)
{
    Dialog dialog;
    ExportModal& modal = *dialog.modal;
    EXPECT_EQ(modal.objectName(), "export-modal");
    EXPECT_EQ(modal.windowTitle(), "Export");
    EXPECT_EQ(modal.property("class").toString(), "inverted");
    EXPECT_EQ(modal.windowModality(), Qt::ApplicationModal);
    // A panel drawn inside the main area widget, with the video options a window of their own over it.
    EXPECT_EQ(modal.parentWidget(), &dialog.host);
    EXPECT_FALSE(modal.isWindow());
    EXPECT_EQ(dialog.options().parentWidget(), &dialog.host);
    EXPECT_TRUE(dialog.options().isWindow());

    auto* grid = modal.findChild<QGridLayout*>("gridLayout");
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->contentsMargins(), QMargins(12, 12, 12, 12));
    // An empty cell gives null, so a misplaced widget fails the comparison instead of crashing.
    const auto at = [&](int row, int column) {
        QLayoutItem* item = grid->itemAtPosition(row, column);
        return item != nullptr ? item->widget() : nullptr;
    };
    EXPECT_EQ(at(0, 11), &dialog.preview());
    // A layout item is found in every cell it covers, so the same slider in columns 0 and 11 shows
    // that it spans the whole row.
    EXPECT_EQ(at(1, 0), &dialog.slider());
    EXPECT_EQ(at(1, 11), &dialog.slider());
    EXPECT_EQ(at(2, 5), &dialog.from());
    EXPECT_EQ(at(2, 7), &dialog.to());
    EXPECT_EQ(at(2, 10), &dialog.exportButton());
    EXPECT_EQ(at(2, 11), &dialog.cancelButton());
    const struct
    {
        int column;
        const char* text;
    } labels[] = {{0, "Use the slider to select the range to export."}, {4, "From:"}, {6, "To:"}, {9, "Export To:"}};
    for (const auto& label : labels) {
        auto* widget = qobject_cast<QLabel*>(at(2, label.column));
        ASSERT_NE(widget, nullptr) << label.text;
        EXPECT_EQ(widget->text(), label.text);
    }
    EXPECT_EQ(dialog.from().displayFormat(), "HH:mm:ss");
    EXPECT_EQ(dialog.to().displayFormat(), "HH:mm:ss");
    EXPECT_EQ(dialog.slider().orientation(), Qt::Horizontal);
    EXPECT_EQ(dialog.slider().minimum(), 0);
    EXPECT_EQ(dialog.slider().getHandleMovementMode(), RangeSlider::HandleMovementMode::NoOverlapping);
    EXPECT_EQ(dialog.cancelButton().text(), "Cancel");

    QToolButton& button = dialog.exportButton();
    EXPECT_EQ(button.text(), "Video");
    EXPECT_EQ(button.popupMode(), QToolButton::MenuButtonPopup);
    EXPECT_EQ(button.toolButtonStyle(), Qt::ToolButtonTextOnly);
    EXPECT_EQ(button.arrowType(), Qt::DownArrow);
    ASSERT_NE(button.menu(), nullptr);
    ASSERT_EQ(button.menu()->actions().size(), 2);
    EXPECT_EQ(button.menu()->actions().at(0)->text(), "Log file");
    EXPECT_EQ(button.menu()->actions().at(0)->toolTip(), "A new log file.");
    EXPECT_EQ(button.menu()->actions().at(1)->text(), "Legacy log file");
    EXPECT_EQ(button.menu()->actions().at(1)->toolTip(), "A Lumora V1 log file.");

    // Built without a parent, the dialog is a window of the form's sizes until configure makes it a panel.
    ExportModal unconfigured;
    EXPECT_TRUE(unconfigured.isWindow());
    // These limits must no longer bind once the dialog is a panel: in a 1000 x 700 host it is
    // expected to be 640 high, above the 562 allowed here.
    EXPECT_EQ(unconfigured.minimumSize(), QSize(500, 281));
    EXPECT_EQ(unconfigured.maximumSize(), QSize(1000, 562));
    EXPECT_EQ(unconfigured.getVideoOptionsDialog(), nullptr);
}

// A new log selects all its frames without asking for one (the main display stays on the first frame the log opened
// at); its times fill the fields, which stop at 23:59:59. A log without frames offers no export.
TEST(ExportModalTest, AnnouncedLogSelectsItsWholeRange)
{
    struct Case
    {
        const char* name;
        int frameCount;
        int playTimeMs;
        int lastFrame;
        int msPerFrame;
        const char* toText;
        const char* toLimit;
        const char* fromLimit;
        bool offered;
    };
    // The last frame is the count less one, but not below 0, so one frame and no frames both give
    // 0 and the count alone decides whether export is offered. The limit of From: lies one second
    // before that of To:, except at zero. In the 25-hour case 90000000 / 1000 gives 90000 ms per
    // frame, and the end time is held at 23:59:59.
    const Case cases[] = {
        {"101 frames in 10 s", 101, 10000, 100, 100, "00:00:10", "00:00:10", "00:00:09", true},
        {"one frame", 1, 0, 0, 0, "00:00:00", "00:00:00", "00:00:00", true},
        {"no frames", 0, 0, 0, 0, "00:00:00", "00:00:00", "00:00:00", false},
        {"negative count and time", -3, -500, 0, 0, "00:00:00", "00:00:00", "00:00:00", false},
        {"25 hours", 1001, 90000000, 1000, 90000, "23:59:59", "23:59:59", "23:59:58", true},
    };
    for (const Case& c : cases) {
        Dialog dialog;
        // Listens before the log is announced, because the selection of the whole range during the
        // announcement is what must not ask for a frame.
        QSignalSpy requested(dialog.modal, &ExportModal::frameRequested);
        dialog.announce(c.frameCount, c.playTimeMs);
        dialog.open();
        EXPECT_EQ(dialog.slider().maximum(), c.lastFrame) << c.name;
        EXPECT_EQ(dialog.slider().getLowerValue(), 0) << c.name;
        EXPECT_EQ(dialog.slider().getUpperValue(), c.lastFrame) << c.name;
        EXPECT_EQ(dialog.modal->getMsPerFrame(), c.msPerFrame) << c.name;
        EXPECT_EQ(dialog.from().text(), "00:00:00") << c.name;
        EXPECT_EQ(dialog.to().text(), c.toText) << c.name;
        EXPECT_EQ(text(dialog.to().maximumTime()), c.toLimit) << c.name;
        EXPECT_EQ(text(dialog.from().maximumTime()), c.fromLimit) << c.name;
        EXPECT_TRUE(requested.isEmpty()) << c.name;
        EXPECT_EQ(dialog.exportButton().isEnabled(), c.offered) << c.name;
        EXPECT_EQ(dialog.action("Log file").isEnabled(), c.offered) << c.name;
        EXPECT_EQ(dialog.action("Legacy log file").isEnabled(), c.offered) << c.name;
    }
}

TEST(ExportModalTest, ALogWithoutFramesExportsNothingWhateverAsks)
{
    Dialog dialog;
    // The first log leaves the handles at 0 and 100, so the empty log has to pull the upper one
    // back to 0, a move that could otherwise ask for a frame.
    dialog.announce(101, 10000);
    QSignalSpy requested(dialog.modal, &ExportModal::frameRequested);
    dialog.announce(0, 0);
    EXPECT_TRUE(requested.isEmpty()) << "a frame of a log without frames";
    dialog.open();
    Requests requests(*dialog.modal);
    dialog.action("Log file").trigger();
    dialog.action("Legacy log file").trigger();
    // Emitted straight from the options, past the disabled button and menu, so the dialog's own
    // handling has to refuse the export.
    Q_EMIT dialog.options().exportRequested(VideoExportSettings {});
    EXPECT_EQ(requests.count(), 0);
}

// Handles write their times and ask for their frame, one request per value passed; typed times move a handle
// without a request, and each field keeps the other from crossing it.
TEST(ExportModalTest, HandlesAndTimeFieldsFollowEachOther)
{
    Dialog dialog;
    dialog.announce(101, 10000);
    dialog.open();
    QSignalSpy requested(dialog.modal, &ExportModal::frameRequested);

    // Frame 30 at 100 ms is 3000 ms, shown as three seconds. The press on frame 0 changes no value
    // and so asks for nothing; the requests start at 1.
    dialog.drag(0, 30);
    EXPECT_EQ(dialog.slider().getLowerValue(), 30);
    EXPECT_EQ(dialog.from().text(), "00:00:03");
    std::vector<int> passed;
    for (int frame = 1; frame <= 30; ++frame) {
        passed.push_back(frame);
    }
    EXPECT_EQ(frames(requested), passed);

    requested.clear();
    // 4000 ms / 100 is frame 40, and the minimum of To: moves to one second later.
    dialog.from().setTime(QTime(0, 0, 4));
    EXPECT_EQ(dialog.slider().getLowerValue(), 40);
    EXPECT_EQ(text(dialog.to().minimumTime()), "00:00:05");
    // Three seconds lies below that minimum, so the field settles on five and the handle follows
    // to 5000 / 100 = 50.
    dialog.to().setTime(QTime(0, 0, 3));
    EXPECT_EQ(dialog.to().text(), "00:00:05") << "To: earlier than From: + 1 s";
    EXPECT_EQ(dialog.slider().getUpperValue(), 50);
    dialog.to().setTime(QTime(0, 0, 8));
    EXPECT_EQ(dialog.slider().getUpperValue(), 80);
    EXPECT_EQ(text(dialog.from().maximumTime()), "00:00:07");
    // Beyond the play time the field stops at its end, the last frame.
    dialog.to().setTime(QTime(0, 1, 0));
    EXPECT_EQ(dialog.to().text(), "00:00:10");
    EXPECT_EQ(dialog.slider().getUpperValue(), 100);
    EXPECT_TRUE(requested.isEmpty());

    // After a typed time, a drag still shows where the handle is.
    dialog.from().setTime(QTime(0, 0, 6));
    // Frame 65 lies at 6500 ms and shows as six seconds, the same as From:, so the one-second gap
    // kept for typed times must not hold back a drag. Nor may writing the field move the handle in
    // turn: six seconds typed would select frame 60, not 65.
    dialog.drag(100, 65);
    EXPECT_EQ(dialog.slider().getUpperValue(), 65);
    EXPECT_EQ(dialog.to().text(), "00:00:06");
    EXPECT_EQ(dialog.from().text(), "00:00:06");
}

// A second log whose play time is shorter than the first one's keeps its whole range selected.
TEST(ExportModalTest, ANewLogKeepsItsWholeRangeWhateverTheLastOneLeft)
{
    struct Case
    {
        const char* name;
        int firstCount;
        int firstPlayTimeMs;
        int count;
        int playTimeMs;
        const char* toText;
    };
    // Each case leaves different limits behind. In the uneven one the step is 10999 / 100 = 109
    // ms, so frame 100 lies at 10900 ms and shows ten seconds, while 10000 / 109 leads back to 91.
    // In the last one the old end was one second, so the limit of To: has to rise before the new
    // end is written, or the field would stay at one second.
    const Case cases[] = {
        {"fewer frames", 201, 20000, 101, 10000, "00:00:10"},
        // The shown end (00:00:10) alone would select frame 91 of this log.
        {"same count, shorter and uneven", 101, 20000, 101, 10999, "00:00:10"},
        {"more frames, longer", 11, 1000, 1001, 3600000, "01:00:00"},
    };
    for (const Case& c : cases) {
        Dialog dialog;
        dialog.announce(c.firstCount, c.firstPlayTimeMs);
        dialog.open();
        // Moves the lower handle off 0, so that the new log has a selection to undo.
        dialog.drag(0, 5);
        dialog.modal->hide();
        dialog.announce(c.count, c.playTimeMs);
        dialog.open();
        EXPECT_EQ(dialog.slider().getLowerValue(), 0) << c.name;
        EXPECT_EQ(dialog.slider().getUpperValue(), c.count - 1) << c.name;
        EXPECT_EQ(dialog.from().text(), "00:00:00") << c.name;
        EXPECT_EQ(dialog.to().text(), c.toText) << c.name;
    }
}

TEST(ExportModalTest, OpeningShowsTheHandlesTimesAndEveryWayOutCloses)
{
    Dialog dialog;
    dialog.announce(101, 10000);
    // Set while the dialog is hidden; at 100 ms per frame, frames 20 and 70 have to appear as two
    // and seven seconds once it opens.
    dialog.slider().setSpan(20, 70);
    QSignalSpy opened(dialog.modal, &ExportModal::exportModalOpened);
    QSignalSpy closed(dialog.modal, &ExportModal::exportModalClosed);
    dialog.open();
    EXPECT_EQ(opened.count(), 1);
    EXPECT_EQ(dialog.from().text(), "00:00:02");
    EXPECT_EQ(dialog.to().text(), "00:00:07");
    dialog.modal->hide();

    const std::vector<std::pair<const char*, std::function<void()>>> ways = {
        {"Cancel", [&] { QTest::mouseClick(&dialog.cancelButton(), Qt::LeftButton); }},
        {"Log file", [&] { dialog.action("Log file").trigger(); }},
        {"Legacy log file", [&] { dialog.action("Legacy log file").trigger(); }},
        {"Video", [&] { QTest::mouseClick(&dialog.exportButton(), Qt::LeftButton, {}, QPoint(4, 4)); }},
        {"hidden by its owner", [&] { dialog.modal->hide(); }},
    };
    for (const auto& [name, leave] : ways) {
        closed.clear();
        opened.clear();
        dialog.open();
        EXPECT_EQ(opened.count(), 1) << name;
        leave();
        EXPECT_FALSE(dialog.modal->isVisible()) << name;
        // Exactly one signal per way: a choice that hides the dialog must not report the closing a
        // second time.
        EXPECT_EQ(closed.count(), 1) << name;
        // The Video way leaves the options shown; hidden here, they do not stand over the dialog
        // when the next way starts.
        dialog.options().hide();
    }
}

TEST(ExportModalTest, EachExportCarriesTheSelectedRange)
{
    struct Case
    {
        const char* action;
        int logRequests;
        int legacyRequests;
    };
    // The counts of one and zero check both that the chosen signal was sent and that the other log
    // format stayed silent.
    for (const Case& c : {Case {"Log file", 1, 0}, Case {"Legacy log file", 0, 1}}) {
        Dialog dialog;
        dialog.announce(101, 10000);
        dialog.slider().setSpan(10, 20);
        dialog.open();
        Requests requests(*dialog.modal);
        dialog.action(c.action).trigger();
        EXPECT_FALSE(dialog.modal->isVisible());
        ASSERT_EQ(requests.log.count(), c.logRequests) << c.action;
        ASSERT_EQ(requests.legacy.count(), c.legacyRequests) << c.action;
        // The asserts above guarantee one recorded request in the chosen spy, so reading its first
        // entry is valid.
        const QSignalSpy& made = c.logRequests == 1 ? requests.log : requests.legacy;
        EXPECT_EQ(made.at(0).at(0).toInt(), 10) << c.action;
        EXPECT_EQ(made.at(0).at(1).toInt(), 20) << c.action;
        EXPECT_EQ(requests.video.count(), 0);
    }

    // Cancel asks for nothing.
    Dialog dialog;
    dialog.announce(101, 10000);
    dialog.open();
    Requests requests(*dialog.modal);
    QTest::mouseClick(&dialog.cancelButton(), Qt::LeftButton);
    EXPECT_EQ(requests.count(), 0);
}

// "Video" hands over to the options; their Export makes one video request with the handles as they stand then and
// the preview's look, which follows the main display's.
TEST(ExportModalTest, VideoGoesThroughTheOptionsAndTakesThePreviewsLook)
{
    Dialog dialog;
    dialog.announce(101, 10000);
    dialog.options().loadSettings();
    // Starts from the preview's own settings, so the fields not changed below keep values that the
    // preview already holds.
    DisplaySettings look = dialog.preview().getCurrentDisplaySettings();
    look.palette = 6;
    look.paletteModifier = 200;
    look.horizontallyFlipped = true;
    look.rangeArcs = false;
    look.sectorLines = true;
    look.rotation = 90.0F;
    dialog.modal->displaySettingsReceived(look);
    dialog.slider().setSpan(10, 20);
    dialog.open();
    Requests requests(*dialog.modal);

    QTest::mouseClick(&dialog.exportButton(), Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_FALSE(dialog.modal->isVisible());
    ASSERT_TRUE(dialog.options().isVisible());
    // Moved after the options opened, so a range remembered at the click would give 10 to 20.
    // Frames 15 and 25 also fall between whole seconds: taken from the shown times, they would
    // come out as 10 and 20.
    dialog.slider().setSpan(15, 25);
    QTest::mouseClick(dialog.options().findChild<QPushButton*>("exportButton"), Qt::LeftButton);

    ASSERT_EQ(requests.video.count(), 1);
    EXPECT_EQ(requests.count(), 1);
    const auto settings = requests.video.at(0).at(0).value<VideoExportSettings>();
    EXPECT_EQ(settings.firstFrame, 15);
    EXPECT_EQ(settings.lastFrame, 25);
    // Neither value is set by this test; both come from the choices the options hold.
    EXPECT_EQ(settings.timestampType, 2);
    EXPECT_TRUE(settings.sonarDetailsEnabled);
    const auto shown = requests.video.at(0).at(1).value<DisplaySettings>();
    // Read again after the export, since the clear colour and scale are compared with what the
    // preview shows, not with the look sent to it.
    const DisplaySettings preview = dialog.preview().getCurrentDisplaySettings();
    EXPECT_EQ(shown.palette, 6);
    EXPECT_EQ(shown.paletteModifier, 200);
    EXPECT_TRUE(shown.horizontallyFlipped);
    EXPECT_FALSE(shown.rangeArcs);
    EXPECT_TRUE(shown.sectorLines);
    EXPECT_FLOAT_EQ(shown.rotation, 90.0F);
    EXPECT_EQ(shown.clearColour, preview.clearColour);
    EXPECT_FLOAT_EQ(shown.scale.x, preview.scale.x);
}

TEST(ExportModalTest, ItKeepsSixtyPixelsFromTheMainAreaAndItsCentre)
{
    Dialog dialog;
    dialog.open();
    EXPECT_EQ(dialog.modal->geometry(), QRect(30, 30, 940, 640));
    for (const QSize size : {QSize(801, 601), QSize(1500, 900), QSize(600, 400)}) {
        dialog.host.resize(size);
        // Called by hand after each resize, when the host already has its new size.
        dialog.modal->updateSize({}, {});
        const QRect geometry = dialog.modal->geometry();
        EXPECT_EQ(geometry.size(), size - QSize(60, 60)) << size.width();
        // Centred: the same room on both sides, the odd pixel on the right or bottom.
        EXPECT_EQ(geometry.left(), 30) << size.width();
        EXPECT_EQ(geometry.top(), 30) << size.width();
        // QRect::right() is the last column inside the rectangle, hence the extra 1: a panel 741
        // wide at 30 ends at 770, and 801 - 1 - 770 leaves 30.
        EXPECT_GE(size.width() - 1 - geometry.right(), 30);
        EXPECT_GE(size.height() - 1 - geometry.bottom(), 30);
    }
}

TEST(ExportModalTest, TheSelectedBandIsDrawnInTheThemesAccent)
{
    LumoraApplication& application = *LumoraApplication::instance();
    application.setUpApplication(qobject_cast<QApplication*>(QCoreApplication::instance()));
    Dialog dialog;
    dialog.announce(101, 10000);
    dialog.open();
    // Theme 0 comes last, so the fixed colour checked after the loop is its accent, and the
    // application is left on that theme.
    for (const int theme : {3, 0}) {
        application.setTheme(theme);
        // repaint() paints at once, where update() would wait for the event loop, so the colour is
        // read after a paint in the new theme.
        dialog.modal->repaint();
        EXPECT_EQ(dialog.slider().getRangeColour(), application.getThemeColour("@accent")) << theme;
    }
    EXPECT_EQ(dialog.slider().getRangeColour(), QColor("#1E90FF"));
}

// Owned by the toolbar, a child of the main area widget: destroyed once whichever goes first, and its video
// options with it.
TEST(ExportModalTest, ItGoesOnceWhicheverOfOwnerAndParentGoesFirst)
{
    {
        auto host = std::make_unique<QWidget>();
        // QPointer turns null when its object is destroyed. From configure on, the host is the
        // parent and deletes the dialog, so nothing here does.
        QPointer<ExportModal> modal = new ExportModal(nullptr);
        modal->configure(host.get());
        QPointer<VideoExportOptionsDialog> options = modal->getVideoOptionsDialog();
        host.reset();
        EXPECT_TRUE(modal.isNull());
        EXPECT_TRUE(options.isNull());
    }
    {
        QWidget host;
        auto modal = std::make_unique<ExportModal>(nullptr);
        modal->configure(&host);
        QPointer<VideoExportOptionsDialog> options = modal->getVideoOptionsDialog();
        // Configured again: the earlier options go at once.
        modal->configure(&host);
        // No event loop has run since the second configure, so the earlier options must have been
        // deleted directly and not by deleteLater().
        EXPECT_TRUE(options.isNull());
        options = modal->getVideoOptionsDialog();
        // The options are children of the host, not of the dialog, so the dialog has to delete
        // them itself when it goes first.
        modal.reset();
        EXPECT_TRUE(options.isNull());
        // Nothing may stay behind, or each dialog made and dropped would leave a child in the main
        // area widget until that widget goes.
        EXPECT_TRUE(host.children().isEmpty());
    }
}

} // namespace
