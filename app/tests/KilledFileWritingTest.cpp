// Conversions and older-format exports killed outright at random moments, in a process of their own: the file they
// make is whole at its name or not there, the older file is never lost, and the next conversion or export of the same
// file removes what the killed one left and takes the same name.
//
// CN_FILE_KILL_ROUNDS sets the number of kills per kind (a few by default; a manual run may ask for hundreds) and
// CN_FILE_KILL_SEED repeats the moments of an earlier run.
#include "app/LegacyLog/LegacyLogFileConversion.h"
#include "app/LegacyLog/LegacyLogFileExport.h"
#include "app/tests/ExportTestSupport.h"
#include "app/tests/LegacyLogTestSupport.h"
#include "core/testing/PipedChild.h"
#include "core/testing/TemporaryFolder.h"
#include "logging/SqliteLogFile.h"

#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <random>
#include <unistd.h>

using namespace CorvaneNerith::TalvexLumora;
using namespace CorvaneNerith::TalvexLumora::Testing;
using CorvaneNerith::Logging::LogConfig;
using CorvaneNerith::Logging::SqliteLogFile;
using CorvaneNerith::Talvex::Testing::PingLayout;
namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

int environmentNumber(const char* name, int defaultValue)
{
    const char* text = std::getenv(name);
    return text && *text ? std::atoi(text) : defaultValue;
}

// The writer as a process of its own, started and ready to work.
class WriterProcess : public CorvaneNerith::Testing::PipedChild
{
public:
    WriterProcess(const char* work, const std::string& path)
        : PipedChild(CN_KILLED_FILE_WRITER, {work, path})
    {
    }

    // Waits for the line that says the work begins.
    bool waitUntilStarted()
    {
        std::string line;
        const auto end = Clock::now() + std::chrono::seconds(30);
        while (Clock::now() < end && line.find('\n') == std::string::npos) {
            if (readSome(line, 100) == Read::Ended) {
                return false;
            }
        }
        return line == "started\n";
    }
};

class KilledFileWritingTest : public ::testing::Test
{
protected:
    // How long the work takes in a writer process from its start line to its end: the span of the kills.
    int workMicroseconds(const char* work, const std::string& path)
    {
        WriterProcess writer(work, path);
        EXPECT_TRUE(writer.waitUntilStarted());
        const auto start = Clock::now();
        const int status = writer.wait();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        return static_cast<int>(std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count());
    }

    // Starts the work and kills it after a random time within one and a half times its usual length; true when it
    // finished before.
    bool killPartWay(const char* work, const std::string& path, int spanMicroseconds)
    {
        WriterProcess writer(work, path);
        EXPECT_TRUE(writer.waitUntilStarted());
        ::usleep(static_cast<useconds_t>(std::uniform_int_distribution<int>(0, spanMicroseconds * 3 / 2)(random)));
        writer.sendKill();
        const int status = writer.wait();
        EXPECT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0));
        return WIFEXITED(status);
    }

    // Names in the folder that start with a dot: hidden files left by a writer.
    std::set<std::string> hiddenNames() const
    {
        std::set<std::string> hidden;
        for (const std::string& name : folderContents(folder.getPath())) {
            if (name.front() == '.') {
                hidden.insert(name);
            }
        }
        return hidden;
    }

    const int rounds = environmentNumber("CN_FILE_KILL_ROUNDS", 4);
    const std::uint32_t seed = static_cast<std::uint32_t>(
        environmentNumber("CN_FILE_KILL_SEED", static_cast<int>(std::random_device {}() & 0x7fffffff)));
    std::mt19937 random {seed};
    CorvaneNerith::Testing::TemporaryFolder folder {"lumora-killed-writing"};
};

TEST_F(KilledFileWritingTest, AKilledConversionLeavesTheOlderFileOrTheWholeConvertedFile)
{
    SCOPED_TRACE("CN_FILE_KILL_SEED=" + std::to_string(seed));
    constexpr int itemCount = 160;
    std::vector<LegacyItem> items;
    for (int i = 0; i < itemCount; ++i) {
        std::vector<std::byte> payload(64 * 1024);
        for (std::size_t b = 0; b < payload.size(); ++b) {
            payload[b] = static_cast<std::byte>(b * 7 + static_cast<std::size_t>(i));
        }
        items.push_back(legacyItem(7, 100.0 + i, std::move(payload)));
    }
    const std::vector<std::byte> original = legacyFile(items);
    const std::string path = folder.pathOf("survey.talvex");
    writeFileBytes(path, original);
    const int span = workMicroseconds("convert", path);
    fs::remove(path);
    fs::remove(path + ".old");

    LogConfig config {"Talvex Lumora", "2.3.0", "UTC", 0};
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        writeFileBytes(path, original);
        killPartWay("convert", path, span);

        if (readFileBytes(path) == original) {
            // Not converted yet: the next conversion takes the same names and removes what the killed one left.
            ASSERT_NE(convertLegacyLog(path, config), nullptr);
        }
        const SqliteLogFile converted {fs::path(path)};
        EXPECT_EQ(converted.getEntryCount(), itemCount);
        EXPECT_EQ(readFileBytes(path + ".old"), original);
        EXPECT_TRUE(hiddenNames().empty()) << *hiddenNames().begin();
        for (const std::string& name : folderContents(folder.getPath())) {
            EXPECT_TRUE(name == "survey.talvex" || name == "survey.talvex.old") << name;
        }
        fs::remove(path);
        fs::remove(path + ".old");
    }
}

TEST_F(KilledFileWritingTest, AKilledOlderFormatExportLeavesAWholeFileOrNone)
{
    SCOPED_TRACE("CN_FILE_KILL_SEED=" + std::to_string(seed));
    constexpr int frames = 240;
    std::vector<RecordedEntry> entries;
    std::size_t wholeSize = 48;
    for (int i = 0; i < frames; ++i) {
        entries.push_back({0, 1700000000000 + i * 25,
            CorvaneNerith::Talvex::Testing::writePingResult(PingLayout::Version1,
                CorvaneNerith::Talvex::Testing::makePingContent(PingLayout::Version1, 256, 256))});
        wholeSize += 40 + entries.back().payload.size();
    }
    const std::string recording = folder.pathOf("survey.talvex");
    writeRecording(recording, entries);
    const std::string exported = folder.pathOf("survey_legacy.talvex");
    const int span = workMicroseconds("export", recording);
    ASSERT_EQ(fs::file_size(exported), wholeSize);
    fs::remove(exported);

    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::set<std::string> before = folderContents(folder.getPath());
        killPartWay("export", recording, span);

        if (fs::exists(exported)) {
            EXPECT_EQ(fs::file_size(exported), wholeSize);
        } else {
            // The next export takes the same name and removes what the killed one left.
            const auto player = playerOf(recording);
            ASSERT_TRUE(exportToLegacyLog(*player, 0, frames - 1));
            EXPECT_EQ(fs::file_size(exported), wholeSize);
        }
        std::set<std::string> expected = before;
        expected.insert("survey_legacy.talvex");
        EXPECT_EQ(folderContents(folder.getPath()), expected);
        fs::remove(exported);
    }
}

} // namespace
