// The log-file export's slice behind its busy dialog.
#include "app/Export/LogSliceExport.h"

#include "app/tests/ExportTestSupport.h"
#include "app/tests/LegacyLogTestSupport.h"
#include "core/testing/LongPaths.h"
#include "core/testing/TemporaryFolder.h"

#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>
#include <gtest/gtest.h>

using namespace CorvaneNerith::TalvexLumora;
using namespace CorvaneNerith::TalvexLumora::Testing;
using CorvaneNerith::Logging::EntryIndexFilter;
using CorvaneNerith::Logging::SqliteLogFile;
namespace fs = std::filesystem;

namespace {

class LogSliceExportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::vector<RecordedEntry> entries;
        for (int i = 0; i < 10; ++i) {
            // Types run 0, 1, 2 and start again, times go from 1000 to 1900 in steps of 100, and
            // the serial number i makes each payload different, so an entry out of place is
            // noticed.
            entries.push_back({i % 3, 1000 + 100 * i,
                sonarMessage(CorvaneNerith::Talvex::Testing::PingLayout::Version1, static_cast<std::uint16_t>(i))});
        }
        recorded = entries;
        writeRecording(path, entries);
    }

    CorvaneNerith::Testing::TemporaryFolder folder {"lumora-slice-export"};
    std::string path = folder.pathOf("survey.talvex");
    std::vector<RecordedEntry> recorded;
};

TEST_F(LogSliceExportTest, RangeBecomesANewLogFileBesideTheOld)
{
    const SqliteLogFile source {fs::path(path)};
    // Entries are named by their ids, which start at 1 and include both ends, so 3 to 5 are
    // recorded[2] to recorded[4]. The second export finds the first one's name taken and gets _1.
    EXPECT_EQ(exportSlice(source, 3, 5, "Talvex Lumora", "2.3.0", 0), folder.pathOf("survey_exported.talvex"));
    EXPECT_EQ(exportSlice(source, 1, 1, "Talvex Lumora", "2.3.0", 0), folder.pathOf("survey_exported_1.talvex"));

    const SqliteLogFile exported {fs::path(folder.pathOf("survey_exported.talvex"))};
    const auto entries = exported.readEntries(-1, -1, EntryIndexFilter {}, -1);
    ASSERT_EQ(entries.size(), 3u);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Ids are given anew in the exported file: source entry 3 becomes entry 1.
        EXPECT_EQ(entries[i].entryId, static_cast<std::int32_t>(i + 1));
        EXPECT_EQ(entries[i].payload, recorded[i + 2].payload);
        EXPECT_EQ(entries[i].timestamp, recorded[i + 2].timestamp);
    }
}

TEST_F(LogSliceExportTest, RefusedRangesMakeNoFile)
{
    const SqliteLogFile source {fs::path(path)};
    EXPECT_EQ(exportSlice(source, 5, 3, "Talvex Lumora", "2.3.0", 0), "");
    // The file has ten entries, so 11 is one too many. The whole range is refused rather than cut
    // to 1 to 10.
    EXPECT_EQ(exportSlice(source, 1, 11, "Talvex Lumora", "2.3.0", 0), "");
    EXPECT_EQ(folderContents(folder.getPath()), std::set<std::string> {"survey.talvex"});
}

// A recording at a path that SQLite still takes (504 bytes at most) plays; its export beside it, whose name is
// longer, does not fit, and the reason says that the path is too long.
TEST_F(LogSliceExportTest, AnExportWhosePathIsTooLongSaysSo)
{
    // The export adds the nine characters of "_exported", which takes the path from 500 to 509
    // bytes, past the 504 that SQLite accepts.
    const fs::path longPath = CorvaneNerith::Testing::makePathOfLength(folder.getPath() / "long", 500, ".talvex");
    fs::copy_file(path, longPath);
    const SqliteLogFile source {longPath};
    std::string reason;
    EXPECT_EQ(exportSlice(source, 3, 5, "Talvex Lumora", "2.3.0", 0, nullptr, &reason), "");
    EXPECT_EQ(reason, "Could not create the log file: Could not open database. The path is too long.");
    // Looks in the folder of the long path, where the export would have gone, and not in the
    // fixture's own folder.
    EXPECT_EQ(folderContents(longPath.parent_path()), std::set<std::string> {longPath.filename().string()});
}

TEST_F(LogSliceExportTest, BusyDialogKeepsTheEventLoopRunningWithoutACancelButton)
{
    const SqliteLogFile source {fs::path(path)};
    QWidget window;
    window.show();
    ProgressDialogWatcher watcher;
    // Posted before the slice starts, so delivered only if events run while it works.
    bool deliveredDuringSlice = false;
    bool dialogUpMeanwhile = false;
    // A queued call is only posted here. The export occupies this same thread, so the lambda can
    // run during it only if the export processes events itself.
    QMetaObject::invokeMethod(
        &window,
        [&] {
            deliveredDuringSlice = true;
            for (const auto* dialog : window.findChildren<QProgressDialog*>()) {
                // Looked up while the slice is running, because the dialog may be gone once the
                // call returns. Without any dialog the loop does not run and the flag stays false.
                dialogUpMeanwhile = dialog->isVisible() && dialog->findChildren<QPushButton*>().isEmpty()
                    && dialog->findChild<QProgressBar*>() != nullptr;
            }
        },
        Qt::QueuedConnection);

    EXPECT_FALSE(exportSlice(source, 1, 10, "Talvex Lumora", "2.3.0", -1, &window).empty());
    EXPECT_TRUE(deliveredDuringSlice);
    EXPECT_TRUE(dialogUpMeanwhile);
    // Stops the test if no dialog was seen, since the next check dereferences the optional.
    ASSERT_TRUE(watcher.look);
    // A minimum and maximum of 0 make a Qt progress dialog show a busy bar instead of a
    // percentage.
    EXPECT_EQ(*watcher.look,
        (ProgressDialogWatcher::Look {
            "Exporting...", 0, 0, Qt::WindowModal, true, QStringLiteral("inverted"), &window}));
}

} // namespace
