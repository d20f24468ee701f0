// Playing log files as they are found, also where the operator may not write, without changing a byte of them; and
// what the operator is told when a recording cannot be got at.
#include "app/Controller/MainController.h"
#include "app/testing/AppTestSupport.h"
#include "app/testing/SonarLogFiles.h"
#include "core/testing/LongPaths.h"
#include "core/testing/TemporaryFolder.h"
#include "core/testing/UnprivilegedFileAccess.h"
#include "gui/testing/EventLoopWait.h"

#include <QSignalSpy>
#include <atomic>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>

using namespace CorvaneNerith::TalvexLumora;
using namespace CorvaneNerith::TalvexLumora::Testing;
using CorvaneNerith::GUI::Testing::waitUntil;
using CorvaneNerith::Talvex::Testing::PingLayout;
using CorvaneNerith::Testing::UnprivilegedFileAccess;
namespace fs = std::filesystem;

namespace {

constexpr int frameCount = 12;

class PlaybackFileAccessTest : public ::testing::Test
{
protected:
    PlaybackFileAccessTest()
        : controller(program.getController())
    {
        UnprivilegedFileAccess::allowReading(folder.getPath());
        fs::create_directory(media);
    }

    ~PlaybackFileAccessTest() override { UnprivilegedFileAccess::allowReading(media); }

    // Recordings as they are found: closed by the program; in write-ahead mode without a journal, as another writer
    // may leave one; and as a killed recording leaves one, with its journal and the journal's index beside it, or
    // with the journal alone (copied onto other media). The frames of the last two lie in the journal only.
    std::vector<std::string> writeFoundRecordings()
    {
        const std::string recording = (media / "recording.talvex").string();
        {
            LogFileBuilder builder(recording);
            const auto source = builder.addSource(CN_LogDataSourceType_Sonar, "Talvex R14e", 1234u, 1041);
            for (int i = 0; i < frameCount; ++i) {
                builder.addEntry(source, 0, makePingMessage(PingLayout::Version1, i), 1700000000000 + i * 10);
            }
            builder.addBookmark(2, "Wreck", "");
            for (const std::string name : {"killed.talvex", "journal-only.talvex"}) {
                for (const std::string side : {"", "-wal", "-shm"}) {
                    if (name != "journal-only.talvex" || side != "-shm") {
                        fs::copy_file(recording + side, media / (name + side));
                    }
                }
            }
        }
        fs::copy_file(recording, media / "write-ahead.talvex");
        executeSql((media / "write-ahead.talvex").string(), "PRAGMA journal_mode = WAL;");
        for (const auto& item : fs::directory_iterator(media)) {
            UnprivilegedFileAccess::allowReading(item.path());
        }
        return {recording, (media / "write-ahead.talvex").string(), (media / "killed.talvex").string(),
            (media / "journal-only.talvex").string()};
    }

    Testing::RunningProgram program;
    MainController& controller;
    CorvaneNerith::Testing::TemporaryFolder folder;
    fs::path media = folder.getPath() / "media";

    // Opens the recording (as the operator when asked), plays it to its end, seeks and closes it.
    void playWhole(const std::string& path, bool asOperator)
    {
        QSignalSpy counted(&controller, &MainController::logEntriesCounted);
        std::atomic<int> lastFrame {-1};
        const auto connection = QObject::connect(
            &controller, &MainController::framePlayed, &controller,
            [&lastFrame](std::int32_t frame, std::int32_t) { lastFrame = frame; }, Qt::DirectConnection);
        {
            std::optional<UnprivilegedFileAccess> operatorAccess;
            if (asOperator) {
                operatorAccess.emplace();
            }
            controller.openLogFile(path);
        }
        ASSERT_EQ(counted.size(), 1);
        EXPECT_EQ(counted[0][0].toInt(), frameCount);
        controller.beginPlayback();
        EXPECT_TRUE(waitUntil([&] { return lastFrame == frameCount - 1; }));
        controller.stopPlayback();
        controller.readLogEntry(4);
        EXPECT_EQ(lastFrame, 4);
        controller.closeLogFile();
        QObject::disconnect(connection);
    }
};

// A recording may be evidence, or lie on read-only media: opening, playing, seeking and closing it change no byte of
// it or of its journal. Only a recording left beside its journal is made whole where it may be written (see
// PlayingARecordingLeftBesideItsJournalMakesItWhole).
TEST_F(PlaybackFileAccessTest, PlayingChangesNoByteOfTheFile)
{
    const std::vector<std::string> recordings = writeFoundRecordings();
    for (const bool readOnlyFolder : {false, true}) {
        if (readOnlyFolder) {
            UnprivilegedFileAccess::allowReadingOnly(media);
        }
        for (const std::string& path : recordings) {
            if (!readOnlyFolder && fs::exists(path + "-wal")) {
                continue;
            }
            SCOPED_TRACE(path + (readOnlyFolder ? " in a folder that may not be written" : ""));
            const Bytes file = readFileBytes(path);
            const Bytes journal = fs::exists(path + "-wal") ? readFileBytes(path + "-wal") : Bytes();
            playWhole(path, readOnlyFolder);
            EXPECT_EQ(readFileBytes(path), file);
            EXPECT_EQ(fs::exists(path + "-wal") ? readFileBytes(path + "-wal") : Bytes(), journal);
        }
    }
}

// A killed recording played where it may be written is first made whole by itself, as the log library opens it: a
// copy of the file alone then holds every frame. Once whole it is not written again.
TEST_F(PlaybackFileAccessTest, PlayingARecordingLeftBesideItsJournalMakesItWhole)
{
    const std::vector<std::string> recordings = writeFoundRecordings();
    for (const std::string& path : {recordings[2], recordings[3]}) {
        SCOPED_TRACE(path);
        ASSERT_TRUE(fs::exists(path + "-wal"));
        playWhole(path, false);
        EXPECT_FALSE(fs::exists(path + "-wal"));
        EXPECT_FALSE(fs::exists(path + "-shm"));
        const fs::path alone = folder.getPath() / ("alone-" + fs::path(path).filename().string());
        fs::copy_file(path, alone);
        EXPECT_EQ(Testing::readAllEntries(alone.string()).size(), std::size_t {frameCount});
        const Bytes whole = readFileBytes(path);
        playWhole(path, false);
        EXPECT_EQ(readFileBytes(path), whole);
    }
}

// The warning names the cause: a log file that may not be read is not said to be no log file.
TEST_F(PlaybackFileAccessTest, RecordingsThatCannotBeReadAreToldWithTheirCause)
{
    const std::string recording = writeFoundRecordings().front();
    fs::copy_file(recording, media / "unreadable.talvex");
    UnprivilegedFileAccess::allowNothing(media / "unreadable.talvex");
    const fs::path locked = folder.getPath() / "locked";
    fs::create_directory(locked);
    fs::copy_file(recording, locked / "recording.talvex");
    UnprivilegedFileAccess::allowNothing(locked);
    const struct
    {
        std::string path;
        QString text;
    } cases[] = {
        {(media / "unreadable.talvex").string(), "Could not open database. Permission denied."},
        {(locked / "recording.talvex").string(), "The log file cannot be read: Permission denied."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        QSignalSpy opened(&controller, &MainController::logFileOpened);
        ModalDialogAnswer answer("Not a log file", c.text, QMessageBox::Ok);
        {
            const UnprivilegedFileAccess operatorAccess;
            controller.openLogFile(c.path);
        }
        EXPECT_TRUE(answer.isAnswered());
        EXPECT_EQ(opened.size(), 0);
    }
    UnprivilegedFileAccess::allowReading(locked);
}

// SQLite takes paths of at most 504 bytes, far below what the system takes: a recording at a longer path is told to
// lie at a path too long, and one at the longest plays.
TEST_F(PlaybackFileAccessTest, RecordingsAtPathsTooLongAreToldSo)
{
    const std::string recording = writeFoundRecordings().front();
    const auto copyAt = [&](const std::string& subfolder, std::size_t length) {
        const fs::path path = CorvaneNerith::Testing::makePathOfLength(media / subfolder, length, ".talvex");
        fs::copy_file(recording, path);
        return path.string();
    };
    const std::string longest = copyAt("a", 504);
    const std::string overlong = copyAt("b", 505);

    QSignalSpy counted(&controller, &MainController::logEntriesCounted);
    controller.openLogFile(longest);
    ASSERT_EQ(counted.size(), 1);
    EXPECT_EQ(counted[0][0].toInt(), frameCount);

    QSignalSpy opened(&controller, &MainController::logFileOpened);
    ModalDialogAnswer answer("Not a log file", "Could not open database. The path is too long.", QMessageBox::Ok);
    controller.openLogFile(overlong);
    EXPECT_TRUE(answer.isAnswered());
    EXPECT_EQ(opened.size(), 0);
}

} // namespace
