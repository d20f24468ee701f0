// The recording's writer behind the channel thread: when entries come faster than its workers compress them at the
// file's level, it compresses them faster until it has caught up, and every entry still reads back as appended.
#include "app/Controller/RecordingWriter.h"

#include "app/testing/SonarLogFiles.h"
#include "core/testing/TemporaryFolder.h"
#include "logging/LogDataSourceType.h"
#include "logging/SqliteLogFile.h"
#include "talvex/testing/SonarScene.h"

#include <QString>
#include <QStringList>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using namespace CorvaneNerith;
using namespace CorvaneNerith::TalvexLumora;

namespace {

using Bytes = std::vector<std::byte>;

// A ping's worth of samples that compress as a sonar's do, different for each number.
Bytes makePing(std::uint32_t number)
{
    const auto samples = Talvex::Testing::makeSonarScene(512, 1000, number);
    Bytes bytes(samples.size());
    std::transform(
        samples.begin(), samples.end(), bytes.begin(), [](std::uint8_t sample) { return std::byte {sample}; });
    return bytes;
}

TEST(RecordingWriterTest, FallingBehindCompressesFasterUntilCaughtUp)
{
    const CorvaneNerith::Testing::TemporaryFolder folder;
    const std::string path = folder.pathOf("burst.talvex");
    // zlib's smallest and slowest level: the workers cannot keep up with entries that come all at once.
    auto file = std::make_unique<Logging::SqliteLogFile>(path, "UTC", "Recorder", "2.3.0", 9, 1700000000000);
    Logging::DataSource source {-1, CN_LogDataSourceType_Sonar, "sonar"};
    ASSERT_TRUE(file->addDataSource(source));
    std::vector<Bytes> pings;
    for (std::uint32_t number = 0; number <= RecordingWriter::capacity; ++number) {
        pings.push_back(makePing(number));
    }

    // One worker at zlib's slowest level falls behind a burst on any machine, however slowly the burst is queued.
    RecordingWriter writer(
        std::move(file), source.dataSourceId,
        [](const std::string& reason) { ADD_FAILURE() << "not written: " << reason; }, 1);
    for (std::size_t i = 0; i < RecordingWriter::capacity; ++i) {
        ASSERT_TRUE(writer.append(1, pings[i], static_cast<std::int64_t>(i)));
    }
    // A bookmark is stored once the entry it marks is written: then the workers have caught up.
    ASSERT_TRUE(writer.addBookmark(writer.getAcceptedCount(), "burst written", "").stored);
    ASSERT_TRUE(writer.append(1, pings.back(), static_cast<std::int64_t>(RecordingWriter::capacity)));
    ASSERT_TRUE(writer.addBookmark(writer.getAcceptedCount(), "last written", "").stored);
    const RecordingWriter::CloseResult closed = writer.close();
    EXPECT_EQ(closed.failures, 0u);
    EXPECT_TRUE(closed.complete);

    const auto entries = TalvexLumora::Testing::readAllEntries(path);
    ASSERT_EQ(entries.size(), pings.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].payload, pings[i]) << "entry " << entries[i].entryId;
    }
    // The second byte of each zlib stream (after the blob's 4-byte length) tells its level: DA for 9, 01 for 1.
    const QStringList levels
        = QString::fromStdString(TalvexLumora::Testing::querySql(path,
                                     "SELECT group_concat(flags, ',') FROM (SELECT hex(substr(payload, 6, 1)) AS flags "
                                     "FROM data ORDER BY entryId);"))
              .split(',');
    ASSERT_EQ(levels.size(), static_cast<int>(pings.size()));
    EXPECT_TRUE(levels.mid(0, RecordingWriter::capacity).contains("01")) << levels.join(',').toStdString();
    EXPECT_EQ(levels.last(), "DA") << "back at the file's level once caught up";
}

// Large pings that come faster than they are compressed wait for room by their bytes, not only by their number: the
// queue never holds more than its byte bound (one ping more than fits is taken only into an empty queue), and every
// ping is written all the same.
TEST(RecordingWriterTest, LargePingsWaitForRoomByTheirBytes)
{
    const CorvaneNerith::Testing::TemporaryFolder folder;
    const std::string path = folder.pathOf("large.talvex");
    auto file = std::make_unique<Logging::SqliteLogFile>(path, "UTC", "Recorder", "2.3.0", 9, 1700000000000);
    Logging::DataSource source {-1, CN_LogDataSourceType_Sonar, "sonar"};
    ASSERT_TRUE(file->addDataSource(source));
    const std::size_t pingBytes = makePing(0).size();
    // Room for two and a half pings: far fewer than the queue's count allows.
    const std::size_t bound = pingBytes * 5 / 2;
    std::vector<Bytes> pings;
    for (std::uint32_t number = 0; number < 12; ++number) {
        pings.push_back(makePing(number));
    }

    // One worker at zlib's slowest level falls behind pings appended back to back, on any machine.
    RecordingWriter writer(
        std::move(file), source.dataSourceId,
        [](const std::string& reason) { ADD_FAILURE() << "not written: " << reason; }, 1, bound);
    for (std::size_t i = 0; i < pings.size(); ++i) {
        ASSERT_TRUE(writer.append(1, pings[i], static_cast<std::int64_t>(i)));
        // Only this thread adds to the queue: right after an append it is as full as it gets.
        EXPECT_LE(writer.getQueuedBytes(), bound) << "after ping " << i;
    }
    const RecordingWriter::CloseResult closed = writer.close();
    EXPECT_EQ(closed.failures, 0u);
    EXPECT_TRUE(closed.complete);
    EXPECT_EQ(writer.getQueuedBytes(), 0u);

    const auto entries = TalvexLumora::Testing::readAllEntries(path);
    ASSERT_EQ(entries.size(), pings.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].payload, pings[i]) << "entry " << entries[i].entryId;
    }
}

} // namespace
