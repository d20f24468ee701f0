// Log files at paths longer than SQLite takes (504 bytes in all, far below the system's 4095): each way of opening or
// making one tells that the path is too long.
#include "core/testing/LongPaths.h"
#include "database/DatabaseErrors.h"
#include "logging/LogAlgorithms_p.h"
#include "logging/LogFile.h"
#include "logging/LogFileFiller.h"
#include "logging/tests/LogFileTestSupport.h"

#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace LogFileTesting;
namespace fs = std::filesystem;
using Testing::makePathOfLength;

namespace {

// The last length that opens; longestPath + 1 = 505 is the first that is refused.
constexpr std::size_t longestPath = 504;

// What the flat interface said, or "done" when it succeeded.
std::string outcome(bool succeeded, CN_LogError_p error)
{
    if (succeeded) {
        return "done";
    }
    // Starts as null so that a call that sets no message ends in "no error"; building a
    // std::string from a null pointer is undefined.
    const char* message = nullptr;
    CN_LogError_GetErrorMessage(error, &message);
    std::string text = message != nullptr ? message : "no error";
    CN_LogError_Destroy(error);
    return text;
}

// What the work threw, as the program tells it, or "done".
std::string outcome(const std::function<void()>& work)
{
    try {
        work();
        return "done";
    } catch (const std::exception& failure) {
        return Database::describeError(failure);
    }
}

} // namespace

class SqliteLogFileLongPathTest : public LogFileTest
{
protected:
    void SetUp() override
    {
        LogFileTest::SetUp();
        config = CN_LogConfig_Create("Lumora", "2.3.0", "UTC");
        // The returned log is dropped at the end of this statement, which closes the file. copyAt
        // copies only run.talvex itself, and an open log could still hold entries in its
        // write-ahead file.
        createLogWithEntries("run.talvex", 0, 3);
    }

    void TearDown() override
    {
        CN_LogConfig_Destroy(config);
        LogFileTest::TearDown();
    }

    // A copy of run.talvex at a path of that length.
    std::string copyAt(const std::string& subfolder, std::size_t length)
    {
        const fs::path path = makePathOfLength(folder / subfolder, length, ".talvex");
        // copy_file makes no folders and throws when the target exists, so the folders along path
        // must be there and the file must not.
        fs::copy_file(pathOf("run.talvex"), path);
        return path.string();
    }

    std::string openOutcome(const std::string& path)
    {
        // A lambda selects the std::function overload of outcome. The log is opened and closed
        // inside it, so a throw from the constructor becomes the returned text.
        return outcome([&] { SqliteLogFile log {fs::path(path)}; });
    }

    std::string flatOpenOutcome(const std::string& path)
    {
        CN_LogError_p error = nullptr;
        CN_LogFile_p file = CN_LogFile_Open(path.c_str(), &error);
        CN_LogFile_Destroy(file);
        return outcome(file != nullptr, error);
    }

    std::string createOutcome(const std::string& path)
    {
        return outcome([&] { SqliteLogFile log(path, "UTC", "Lumora", "2.3.0", 0, 0); });
    }

    std::string flatCreateOutcome(const std::string& path)
    {
        CN_LogError_p error = nullptr;
        CN_LogFile_p file = CN_LogFile_Create(path.c_str(), config, &error);
        CN_LogFile_Destroy(file);
        return outcome(file != nullptr, error);
    }

    std::string sliceOutcome(const std::string& destination)
    {
        SqliteLogFile source {fs::path(pathOf("run.talvex"))};
        std::string reason;
        // The range 1 to 3 covers the three entries SetUp wrote. A null copy means failure, and
        // the cause is then in reason.
        const auto copy = Logging::Algorithms::slice(source, 1, 3, destination, "Lumora", "2.3.0", 0, &reason);
        return copy ? "done" : reason;
    }

    // Lives from SetUp to TearDown; flatCreateOutcome lends it to the library for one call.
    CN_LogConfig_p config = nullptr;
};

// Tests the limit from both sides with two copies of the same bytes, so only the length can
// explain the different outcomes. The overlong file does exist, which rules out a missing file as
// the cause.
TEST_F(SqliteLogFileLongPathTest, LongestPathOpensAndALongerOneIsTooLong)
{
    const std::string longest = copyAt("a", longestPath);
    const std::string overlong = copyAt("b", longestPath + 1);
    EXPECT_EQ(openOutcome(longest), "done");
    EXPECT_EQ(flatOpenOutcome(longest), "done");
    EXPECT_EQ(openOutcome(overlong), "Could not open database. The path is too long.");
    // The flat interface keeps the library's own text, which callers may compare.
    EXPECT_EQ(flatOpenOutcome(overlong), "Could not open database.");
}

// A new file is made under a hidden name beside its path, some 30 bytes longer, and renamed into place.
TEST_F(SqliteLogFileLongPathTest, NewFilesAtPathsTooLongAreRefusedWithTheCause)
{
    // Only works out a path and leaves the file unmade, because creating a log refuses a path that
    // is taken.
    const auto pathOfLength = [&](const std::string& subfolder, std::size_t length) {
        return makePathOfLength(folder / subfolder, length, ".talvex").string();
    };
    const std::string tooLong = "Could not open database. The path is too long.";
    // Slicing and filling put their own words before the cause, while the plain constructor passes
    // the cause on alone.
    const std::string notCreated = "Could not create the log file: " + tooLong;
    struct Case
    {
        const char* name;
        std::function<std::string(const std::string& path)> create;
        std::string refusal;
    };
    const Case cases[] = {
        {"created", [&](const std::string& path) { return createOutcome(path); }, tooLong},
        {"created through the flat interface", [&](const std::string& path) { return flatCreateOutcome(path); },
            "Could not open database."},
        {"sliced", [&](const std::string& path) { return sliceOutcome(path); }, notCreated},
        {"filled",
            [&](const std::string& path) {
                return outcome([&] {
                    Logging::LogFileFiller filler(path, "UTC", "Lumora", "2.3.0", 0, 0);
                    // place() reports failure by returning false; throwing its text lets outcome
                    // treat this way like the others.
                    if (!filler.place()) {
                        throw std::runtime_error(filler.getLastError());
                    }
                });
            },
            notCreated},
    };
    // Counts up before each use, so the first case gets folders 1 and 2 and the last 7 and 8. What
    // one attempt leaves behind cannot be mistaken for another's.
    int folders = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 504 - 64 = 440 bytes; with some 30 more for the hidden name that is about 470, still
        // below the limit.
        const std::string fits = pathOfLength(std::to_string(++folders), longestPath - 64);
        EXPECT_EQ(c.create(fits), "done");
        EXPECT_EQ(openOutcome(fits), "done");
        const std::string overlong = pathOfLength(std::to_string(++folders), longestPath + 1);
        EXPECT_EQ(c.create(overlong), c.refusal);
        // Hidden names count as content for is_empty, so a half-made file under its temporary name
        // would fail here too.
        EXPECT_TRUE(fs::is_empty(fs::path(overlong).parent_path()));
    }
}
