// A recording program killed outright at a random moment keeps its file whole, with every ping it accepted more
// than the queue's length (about a second) before the kill, each once and in order.
//
// CN_RECORDING_KILL_SEED repeats the moments of an earlier run.
#include "app/SonarLog/SonarEntries.h"
#include "app/testing/SonarLogFiles.h"
#include "app/tests/network/LiveSonarFixture.h"
#include "app/tests/network/RecorderProcess.h"
#include "core/testing/TemporaryFolder.h"

#include <cstdlib>
#include <random>
#include <sstream>

using namespace CorvaneNerith::TalvexLumora;
using namespace CorvaneNerith::TalvexLumora::NetworkTesting;

namespace {

long long nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

TEST(RecordingKillTest, AKilledRecordingKeepsWhatItAcceptedBeforeTheQueuesLength)
{
    const char* seedText = std::getenv("CN_RECORDING_KILL_SEED");
    const auto seed = seedText != nullptr ? static_cast<std::uint32_t>(std::atoi(seedText)) : std::random_device {}();
    SCOPED_TRACE("CN_RECORDING_KILL_SEED=" + std::to_string(seed));
    std::mt19937 random(seed);
    SimulatedSonar sonar(makeIdentity(34001));
    sonar.setPingResultVersion(2);
    sonar.setImageSize(256, 400);
    // As a device does: 40 pings a second, the rate the recorder asks for.
    sonar.setPacing(true);
    sonar.startBroadcasting(50ms);

    for (const bool compressed : {true, false}) {
        SCOPED_TRACE(compressed ? "compressed" : "raw");
        const CorvaneNerith::Testing::TemporaryFolder folder;
        RecorderProcess recorder(34001, folder.getPath().string(), compressed, 2);
        ASSERT_TRUE(recorder.readReportsUntil([](const auto& report) { return report.accepted > 0; }, 20s));
        // Long enough that pings a queue's length older than the kill exist.
        const long long killAt = nowMs() + std::uniform_int_distribution<int>(1500, 3000)(random);
        recorder.readReportsUntil([&](const auto&) { return nowMs() >= killAt; }, 4s);
        ASSERT_TRUE(recorder.kill()) << "the recorder ended by itself";
        const long long killed = nowMs();

        // What was accepted a queue's length before the kill must be there.
        int mustHave = 0;
        for (const auto& report : recorder.getReports()) {
            if (report.timeMs <= killed - 1000) {
                mustHave = report.accepted;
            }
        }
        const std::string path = Testing::findOnlyLogFile(folder.getPath().string());
        ASSERT_FALSE(path.empty());
        const auto entries = Testing::readAllEntries(path);
        EXPECT_EQ(Testing::querySql(path, "PRAGMA integrity_check;"), "ok");
        EXPECT_GT(mustHave, 0);
        EXPECT_GT(mustHave, 0);
        EXPECT_GE(static_cast<int>(entries.size()), mustHave);
        EXPECT_LE(static_cast<int>(entries.size()), recorder.getReports().back().accepted + 1);
        int previous = -1;
        for (const auto& entry : entries) {
            EXPECT_EQ(entry.type, 1);
            const auto reading = SonarEntries::readEntry(entry);
            ASSERT_TRUE(reading.image.has_value());
            const int number = static_cast<int>((183u * reading.image->getData().at(0)) % 256u);
            if (previous >= 0) {
                ASSERT_EQ(number, (previous + 1) % 256) << "entry " << entry.entryId;
            }
            previous = number;
        }
    }
}

} // namespace
