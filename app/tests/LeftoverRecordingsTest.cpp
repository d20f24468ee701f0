// Which files of the log folder the start-up search takes for recordings left beside their journal, what it tells,
// and that it tells nothing when there is nothing to complete. Killed recordings themselves: the network tests.
#include "app/Application/LeftoverRecordings.h"

#include "app/testing/AppTestSupport.h"
#include "core/testing/TemporaryFolder.h"
#include "gui/testing/EventLoopWait.h"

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
    for (const char* name : {"a.talvex", "a.talvex-wal", "a.talvex-shm", "b.talvex", "c.talvex-wal", "d.txt",
             "d.txt-wal", "e.talvex-journal", "e.talvex", "z.talvex", "z.talvex-wal"}) {
        std::ofstream(folder.getPath() / name) << name;
    }
    fs::create_directory(folder.getPath() / "f.talvex-wal");

    EXPECT_EQ(LeftoverRecordings::findLeftBesideJournal(folder.getPath()),
        (std::vector<fs::path> {folder.getPath() / "a.talvex", folder.getPath() / "z.talvex"}));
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
