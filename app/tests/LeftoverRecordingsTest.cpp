// Which files of the log folder the start-up search takes for recordings left beside their journal, what it tells,
// and that it tells nothing when there is nothing to complete. Killed recordings themselves: the network tests.
#include "app/Application/LeftoverRecordings.h"

#include "app/testing/AppTestSupport.h"
#include "app/testing/SonarLogFiles.h"
#include "core/testing/TemporaryFolder.h"
#include "database/SqliteDatabase.h"
#include "gui/testing/EventLoopWait.h"
#include "logging/SqliteLogFile.h"

#include <QSignalSpy>
#include <fstream>
#include <gtest/gtest.h>

using namespace CorvaneNerith::TalvexLumora;
using CorvaneNerith::GUI::Testing::waitUntil;
namespace fs = std::filesystem;

namespace {

TEST(LeftoverRecordingsTest, FindsLogFilesWithAJournalBesideThem)
{
    const CorvaneNerith::Testing::TemporaryFolder folder;
    for (const char* name : {"a.talvex", "a.talvex-wal", "a.talvex-shm", "a.talvex-journal", "b.talvex", "c.talvex-wal",
             "d.txt", "d.txt-wal", "d.txt-journal", "e.talvex-journal", "e.talvex", "g.talvex-journal", "z.talvex",
             "z.talvex-wal"}) {
        std::ofstream(folder.getPath() / name) << name;
    }
    fs::create_directory(folder.getPath() / "f.talvex-wal");

    EXPECT_EQ(LeftoverRecordings::findLeftBesideJournal(folder.getPath()),
        (std::vector<fs::path> {
            folder.getPath() / "a.talvex", folder.getPath() / "e.talvex", folder.getPath() / "z.talvex"}));
    EXPECT_TRUE(LeftoverRecordings::findLeftBesideJournal(folder.getPath() / "missing").empty());
    EXPECT_TRUE(LeftoverRecordings::findLeftBesideJournal("").empty());
}

TEST(LeftoverRecordingsTest, NamesAFewFilesAndCountsTheRest)
{
    struct Case
    {
        QStringList names;
        QString text;
    };
    const Case cases[] = {
        {{}, {}},
        {{"a.talvex"}, "Recordings that had been cut short are complete now: a.talvex."},
        {{"a", "b", "c", "d", "e"}, "Recordings that had been cut short are complete now: a, b, c, d, e."},
        {{"a", "b", "c", "d", "e", "f", "g"},
            "Recordings that had been cut short are complete now: a, b, c, d, e and 2 more."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LeftoverRecordings::describeCompleted(c.names), c.text);
    }
}

// A writer killed in the middle of a change leaves part of it in the file and the pages from before in the rollback
// journal beside it: the search plays the journal back and names the file.
TEST(LeftoverRecordingsTest, NamesARecordingWhoseChangeWasCutShort)
{
    using CorvaneNerith::Database::SqliteDatabase;
    const Testing::RunningProgram program;
    const CorvaneNerith::Testing::TemporaryFolder folder;
    const std::string whole = (folder.getPath() / "whole.talvex").string();
    const std::string cut = (folder.getPath() / "cut.talvex").string();
    {
        const CorvaneNerith::Logging::SqliteLogFile log(whole, "UTC", "Lumora", "1.0", 0, 0);
    }
    const Testing::Bytes before = Testing::readFileBytes(whole);
    {
        // A cache of one page writes the change into the file long before it would be committed: a copy of the file
        // and its journal now is what a writer killed at this moment leaves.
        SqliteDatabase writer(whole, SqliteDatabase::OpenMode::ReadWrite);
        ASSERT_TRUE(writer.executeSimpleQuery(
            "PRAGMA cache_size = 1; BEGIN; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
            "200) INSERT INTO metadata SELECT 'k' || i, zeroblob(4000) FROM n;"));
        fs::copy_file(whole, cut);
        fs::copy_file(whole + "-journal", cut + "-journal");
        ASSERT_TRUE(writer.executeSimpleQuery("ROLLBACK;"));
    }
    ASSERT_FALSE(Testing::readFileBytes(cut) == before) << "the change never reached the file";

    const LeftoverRecordings search(folder.getPath());
    QSignalSpy finished(&search, &LeftoverRecordings::finished);
    ASSERT_TRUE(waitUntil([&] { return finished.size() == 1; }));

    EXPECT_EQ(finished.at(0).at(0).toStringList(), QStringList {"cut.talvex"});
    EXPECT_TRUE(
        Testing::isToastShown(program.getWindow(), "Recordings that had been cut short are complete now: cut.talvex."));
    EXPECT_FALSE(fs::exists(cut + "-journal"));
    EXPECT_TRUE(Testing::readFileBytes(cut) == before) << "the file holds what it held before the change";
}

// Nothing to complete, or no folder at all: the search ends without a toast.
TEST(LeftoverRecordingsTest, TellsNothingWhenNothingWasCompleted)
{
    const Testing::RunningProgram program;
    const CorvaneNerith::Testing::TemporaryFolder folder;
    std::ofstream(folder.getPath() / "whole.talvex") << "a file without a journal is never opened";
    for (const fs::path& searched : {folder.getPath(), folder.getPath() / "missing"}) {
        SCOPED_TRACE(searched.string());
        const LeftoverRecordings search(searched);
        QSignalSpy finished(&search, &LeftoverRecordings::finished);
        ASSERT_TRUE(waitUntil([&] { return finished.size() == 1; }));
        EXPECT_TRUE(finished.at(0).at(0).toStringList().isEmpty());
        for (const QString& text : Testing::getShownToastTexts(program.getWindow())) {
            EXPECT_FALSE(text.startsWith("Recordings that had been cut short")) << text.toStdString();
        }
    }
}

} // namespace
