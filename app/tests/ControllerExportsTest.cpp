// Conversions and exports asked of the controller in the running program: what the operator is told, what stays
// open, how playback goes on afterwards, and which requests wait while one of them runs.
#include "app/Controller/MainController.h"
#include "app/Export/VideoModuleLoader.h"
#include "app/testing/AppTestSupport.h"
#include "app/tests/ExportTestSupport.h"
#include "app/tests/LegacyLogTestSupport.h"
#include "core/testing/TemporaryFolder.h"
#include "gui/Widgets/Notifications/Toast.h"
#include "gui/testing/EventLoopWait.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QSignalSpy>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>

using namespace CorvaneNerith::TalvexLumora;
using namespace CorvaneNerith::TalvexLumora::Testing;
using CorvaneNerith::GUI::Testing::waitUntil;
using CorvaneNerith::GUI::Widgets::Notifications::Toast;
using CorvaneNerith::Talvex::Testing::PingLayout;
using CorvaneNerith::Talvex::Visualisation::FanDisplayOptions::DisplaySettings;
namespace fs = std::filesystem;

namespace {

const QString legacyQuestion = "The log file is in an old file format. Do you want to convert it to the new format? "
                               "(N.B. conversion adheres to compression setting)";

// Answers every message box as it comes up (Yes where there is one, else Ok) and keeps its title and text.
class MessageBoxAnswers : public QObject
{
public:
    // A modal message box holds up its caller but keeps delivering events, so a repeating timer
    // can find and answer it before the tested call has returned. This object has to exist before
    // that call.
    MessageBoxAnswers()
    {
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, this, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || !box->isVisible() || answered.contains(box)) {
                return;
            }
            // Noted before the click, because a further timer tick may still find the same box
            // while it closes and would then record and click it a second time.
            answered << box;
            seen << box->windowTitle() + ": " + box->text();
            // QMessageBox::button gives null for a button the box does not have, which is how Ok
            // becomes the fallback. Boxes that come up under this object must therefore offer Yes
            // or Ok.
            QAbstractButton* yes = box->button(QMessageBox::Yes);
            (yes != nullptr ? yes : box->button(QMessageBox::Ok))->click();
        });
        timer.start();
    }

    QStringList seen;

private:
    QTimer timer;
    QList<QMessageBox*> answered;
};

// The frames the controller announced, in order, on whichever thread.
class PlayedFrames
{
public:
    explicit PlayedFrames(MainController& controller)
    {
        // A direct connection runs the lambda on the emitting thread at the moment of the signal,
        // so a frame is recorded without waiting for an event loop. That thread may not be the
        // test's, hence the mutex shared with get().
        connection = QObject::connect(
            &controller, &MainController::framePlayed, &controller,
            [this](std::int32_t frame, std::int32_t) {
                const std::lock_guard<std::mutex> lock(mutex);
                frames.push_back(frame);
            },
            Qt::DirectConnection);
    }
    // The lambda holds a bare pointer to this object while the controller lives on, so the
    // connection must end here.
    ~PlayedFrames() { QObject::disconnect(connection); }
    PlayedFrames(const PlayedFrames&) = delete;
    PlayedFrames& operator=(const PlayedFrames&) = delete;

    std::vector<int> get() const
    {
        const std::lock_guard<std::mutex> lock(mutex);
        return frames;
    }

private:
    QMetaObject::Connection connection;
    mutable std::mutex mutex;
    std::vector<int> frames;
};

class ControllerExportsTest : public ::testing::Test
{
protected:
    ControllerExportsTest()
        : controller(program.getController())
        , window(program.getWindow())
    {
    }

    // A recording of the given number of version-1 pings, gapMs apart.
    std::string writeSonarFile(const std::string& name, int frames, int gapMs = 100)
    {
        std::vector<RecordedEntry> entries;
        for (int i = 0; i < frames; ++i) {
            entries.push_back({0, 1700000000000 + i * gapMs, sonarMessage(PingLayout::Version1)});
        }
        const std::string path = folder.pathOf(name);
        writeRecording(path, entries);
        return path;
    }

    // The texts of the toasts that came up since the last call.
    QStringList takeNewToasts()
    {
        // Toasts are told apart by address: one found under the window is noted in known and not
        // reported again. Call this before the tested request to drop what is already there, and
        // after it to get what the request brought up. Only toasts that still exist at the call
        // are found, and one without a label is noted but gives no text.
        QStringList texts;
        for (Toast* toast : window.findChildren<Toast*>()) {
            if (!known.contains(toast)) {
                known << toast;
                if (const auto* label = toast->findChild<QLabel*>()) {
                    texts << label->text();
                }
            }
        }
        return texts;
    }

    // Must stay ahead of controller and window, which are references obtained from it: members are
    // initialised in the order they are declared, whatever the initialiser list says.
    RunningProgram program;
    MainController& controller;
    LumoraWindow& window;
    CorvaneNerith::Testing::TemporaryFolder folder {"lumora-controller-exports"};
    QList<Toast*> known;
};

TEST_F(ControllerExportsTest, YesToConvertingAnOlderFileToldAsItEnded)
{
    const std::vector<std::byte> pings = legacyFile({legacyItem(10, 3.0, sonarMessage(PingLayout::Version1)),
        legacyItem(10, 3.0, sonarMessage(PingLayout::Version1))});
    std::vector<LegacyItem> damagedItems {legacyItem(10, 3.0, sonarMessage(PingLayout::Version1))};
    damagedItems[0].magic = 0xAABBCCDE;
    const struct
    {
        const char* name;
        std::vector<std::byte> bytes;
        ProgressDialogWatcher::Action progress;
        QStringList boxes; // after the question
        QStringList toasts;
        bool opened;
    } cases[] = {
        {"converted", pings, ProgressDialogWatcher::Action::Watch, {}, {"Conversion successful!"}, true},
        {"cancelled", pings, ProgressDialogWatcher::Action::Cancel, {}, {"Conversion cancelled."}, false},
        {"damaged", legacyFile(damagedItems), ProgressDialogWatcher::Action::Watch,
            {"Conversion Error: The log file could not be converted because: The file is not a well formed log file."},
            {}, false},
    };
    for (const auto& c : cases) {
        const std::string path = folder.pathOf(std::string(c.name) + ".talvex");
        writeFileBytes(path, c.bytes);
        takeNewToasts();
        // Spies, answers and watcher are set up for each case before the call, since boxes,
        // progress dialog and signals come while openLogFile runs and are checked as soon as it
        // returns.
        QSignalSpy opened(&controller, &MainController::logFileOpened);
        QSignalSpy counted(&controller, &MainController::logEntriesCounted);
        MessageBoxAnswers answers;
        ProgressDialogWatcher progress(c.progress);

        controller.openLogFile(path);

        EXPECT_EQ(answers.seen, QStringList("Legacy Log File: " + legacyQuestion) + c.boxes) << c.name;
        EXPECT_EQ(takeNewToasts(), c.toasts) << c.name;
        // Without a progress dialog look is empty and the comparison with the window fails, so all
        // three cases, the damaged file included, must show one that belongs to the main window.
        EXPECT_EQ(progress.look ? progress.look->parent : nullptr, &window) << c.name;
        if (c.opened) {
            ASSERT_EQ(opened.size(), 1) << c.name;
            EXPECT_EQ(opened[0][0].value<std::string>(), path) << "the path as it was opened";
            EXPECT_EQ(counted[0][0].toInt(), 2) << c.name;
            EXPECT_TRUE(fs::exists(path + ".old")) << c.name;
        } else {
            EXPECT_EQ(opened.size(), 0) << c.name;
            EXPECT_EQ(readFileBytes(path), c.bytes) << c.name;
            EXPECT_FALSE(fs::exists(path + ".old")) << c.name;
        }
    }
}

TEST_F(ControllerExportsTest, ExportOutcomesAreToldWithToasts)
{
    const std::string path = writeSonarFile("survey.talvex", 5);
    controller.openLogFile(path);
    // A program started without its video module beside it.
    const QString missingModule = QString::fromStdString(folder.pathOf("lib/libtalvex-lumora-video.so"));
    VideoModuleLoader::setModulePath(missingModule);
    // The cases run in order on the same open file and in the same folder, so each starts with the
    // files of those before it. The cancelled export, for example, begins with
    // survey_legacy.talvex already there from the case above.
    const struct
    {
        const char* name;
        std::function<void()> request;
        ProgressDialogWatcher::Action progress;
        QString toast;
        std::set<std::string> newFiles;
        // The toast goes on with the system's own reason.
        bool toastGoesOn = false;
    } cases[] = {
        {"log file", [&] { controller.exportToLog(1, 3); }, ProgressDialogWatcher::Action::Watch,
            "Export finished successfully!", {"survey_exported.talvex"}},
        {"log file of a reversed range", [&] { controller.exportToLog(3, 1); }, ProgressDialogWatcher::Action::Watch,
            "Something went wrong: The frames could not be exported as a log file. The last entry to copy comes before "
            "the first.",
            {}},
        {"older format", [&] { controller.exportToLegacyLog(0, 4); }, ProgressDialogWatcher::Action::Watch,
            "Export finished successfully!", {"survey_legacy.talvex"}},
        {"older format cancelled", [&] { controller.exportToLegacyLog(0, 4); }, ProgressDialogWatcher::Action::Cancel,
            "Export cancelled.", {}},
        {"video without the video module, asked for queued",
            [&] {
                // The method is found by its name at run time and its arguments are stored until
                // the event loop delivers the call, so both types must be known to Qt's meta-type
                // system under the names given. If the call cannot be made, no toast comes and the
                // count below fails.
                QMetaObject::invokeMethod(&controller, "exportToVideo", Qt::QueuedConnection,
                    Q_ARG(CorvaneNerith::TalvexLumora::VideoExportSettings, VideoExportSettings {}),
                    Q_ARG(
                        CorvaneNerith::Talvex::Visualisation::FanDisplayOptions::DisplaySettings, DisplaySettings {}));
                QCoreApplication::processEvents();
            },
            ProgressDialogWatcher::Action::Watch,
            "Something went wrong: Video export is unavailable: Cannot load library " + missingModule, {}, true},
    };
    for (const auto& c : cases) {
        const std::set<std::string> before = folderContents(folder.getPath());
        takeNewToasts();
        ProgressDialogWatcher progress(c.progress);

        c.request();

        const QStringList toasts = takeNewToasts();
        ASSERT_EQ(toasts.size(), 1) << c.name;
        if (c.toastGoesOn) {
            EXPECT_TRUE(toasts[0].startsWith(c.toast) && toasts[0].size() > c.toast.size())
                << c.name << ": " << toasts[0].toStdString();
        } else {
            EXPECT_EQ(toasts[0], c.toast) << c.name;
        }
        std::set<std::string> added;
        for (const std::string& name : folderContents(folder.getPath())) {
            if (before.count(name) == 0) {
                added.insert(name);
            }
        }
        EXPECT_EQ(added, c.newFiles) << c.name;
    }
    // The path is held outside the fixture, so it would otherwise go on pointing into this test's
    // temporary folder for later tests in the same process.
    VideoModuleLoader::setModulePath(VideoModuleLoader::defaultPath());
}

// A log-file export that the disk does not take names the system's reason, as the older-format export does, and
// leaves no file behind.
TEST_F(ControllerExportsTest, ALogExportThatCannotBeWrittenNamesTheCause)
{
    // Eight large pings, because their export has to outgrow the limit set below; content that
    // fitted into 1024 * 1024 would be written and the toast would report success.
    std::vector<RecordedEntry> entries;
    for (int i = 0; i < 8; ++i) {
        entries.push_back({0, 1700000000000 + i * 100,
            CorvaneNerith::Talvex::Testing::writePingResult(PingLayout::Version1,
                CorvaneNerith::Talvex::Testing::makePingContent(PingLayout::Version1, 512, 600))});
    }
    const std::string path = folder.pathOf("survey.talvex");
    writeRecording(path, entries);
    controller.openLogFile(path);
    takeNewToasts();
    const std::set<std::string> before = folderContents(folder.getPath());
    {
        // Room for a new log file, not for what it is to hold.
        FileSizeLimit limit(1024 * 1024);
        controller.exportToLog(0, 7);
    }
    EXPECT_EQ(takeNewToasts(),
        QStringList {"Something went wrong: The frames could not be exported as a log file. File too large."});
    EXPECT_EQ(folderContents(folder.getPath()), before);
}

// The exports seek through the player themselves; the operator's playback must neither run meanwhile nor jump to
// where the export ended.
TEST_F(ControllerExportsTest, PlaybackGoesOnFromTheFrameShownBeforeAnExport)
{
    // Pings 40 ms apart put the last one 199 * 40 = 7960 ms after the first, which leaves frames
    // to play after frame 5 and room for both export ranges.
    controller.openLogFile(writeSonarFile("survey.talvex", 200, 40));
    PlayedFrames played(controller);
    // Looks only at the steps between neighbours: 6, 7, 8 passes, while 6, 6 and 6, 121 fail. An
    // empty list or a single frame passes too, which is why each check first waits for enough
    // frames.
    auto consecutive = [](const std::vector<int>& frames) {
        for (std::size_t i = 1; i < frames.size(); ++i) {
            if (frames[i] != frames[i - 1] + 1) {
                return false;
            }
        }
        return true;
    };

    controller.readLogEntry(5);
    controller.exportToLegacyLog(100, 120);
    controller.beginPlayback();
    ASSERT_TRUE(waitUntil([&] { return played.get().size() >= 3; }));
    EXPECT_TRUE(consecutive(played.get()))
        << "paused: play begins after frame 5 " << ::testing::PrintToString(played.get());

    controller.exportToLegacyLog(150, 170);
    // Playback was running when this export was asked for and nothing here starts it again, so two
    // more frames than at the export's return show that it resumed by itself.
    const std::size_t afterExport = played.get().size();
    ASSERT_TRUE(waitUntil([&] { return played.get().size() >= afterExport + 2; }));
    controller.stopPlayback();
    EXPECT_TRUE(consecutive(played.get()))
        << "playing: no frame skipped or repeated " << ::testing::PrintToString(played.get());
}

TEST_F(ControllerExportsTest, RequestsDuringAnExportWaitOrAreIgnored)
{
    const std::string path = writeSonarFile("survey.talvex", 5);
    const std::string other = writeSonarFile("other.talvex", 2);
    controller.openLogFile(path);
    QSignalSpy opened(&controller, &MainController::logFileOpened);
    QSignalSpy closed(&controller, &MainController::logFileClosed);
    // Posted before the export starts, so delivered while its progress dialog runs events.
    bool closedDuringExport = true;
    // closedDuringExport starts as true so that the check below also fails if this lambda never
    // runs. The lambda captures locals by reference, so it has to run before the test ends; the
    // export's event processing sees to that.
    QMetaObject::invokeMethod(
        &window,
        [&] {
            controller.openLogFile(other);
            controller.exportToLog(0, 1);
            controller.closeLogFile();
            // Read straight after closeLogFile returns: the request is expected to be put off, not
            // carried out, while the export runs.
            closedDuringExport = !closed.isEmpty();
        },
        Qt::QueuedConnection);

    controller.exportToLegacyLog(0, 4);

    EXPECT_FALSE(closedDuringExport);
    // No events are run between the export's return and this check, so the postponed close has to
    // be done by the time exportToLegacyLog returns.
    EXPECT_EQ(closed.size(), 1) << "the close follows the export";
    EXPECT_TRUE(opened.isEmpty());
    // survey_exported.talvex is missing from the set because the second export is dropped, whereas
    // survey_legacy.talvex shows that the first still finished.
    EXPECT_EQ(folderContents(folder.getPath()),
        (std::set<std::string> {"survey.talvex", "other.talvex", "survey_legacy.talvex"}));
}

} // namespace
