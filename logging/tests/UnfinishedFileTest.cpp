#include "logging/UnfinishedFile.h"

#include "logging/LogFileErrors.h"
#include "logging/tests/LogFileTestSupport.h"

#include <gtest/gtest.h>
#include <set>
#include <signal.h>

using namespace LogFileTesting;
using Logging::UnfinishedFile;
namespace fs = std::filesystem;

namespace {

std::set<std::string> namesIn(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& item : fs::directory_iterator(folder)) {
        names.insert(item.path().filename().string());
    }
    return names;
}

} // namespace

class UnfinishedFileTest : public LogFileTest
{
};

TEST_F(UnfinishedFileTest, AppearsAtItsDestinationOnlyWhenMovedThere)
{
    const fs::path destination = pathOf("export.talvex");
    {
        UnfinishedFile file(destination);
        EXPECT_EQ(file.getPath().parent_path(), folder);
        EXPECT_EQ(file.getPath().filename().string().rfind(".export.talvex.creating-", 0), 0u);
        ASSERT_EQ(::write(file.getDescriptor(), "whole", 5), 5);
        EXPECT_FALSE(fs::exists(destination));
        ASSERT_TRUE(file.sync());
        file.moveIntoPlace();
    }
    EXPECT_EQ(readFile(destination.string()), "whole");
    EXPECT_EQ(namesIn(folder), std::set<std::string> {"export.talvex"});

    // Never over a file that is there, nor left behind when given up.
    {
        UnfinishedFile second(destination);
        ASSERT_EQ(::write(second.getDescriptor(), "other", 5), 5);
        EXPECT_THROW(second.moveIntoPlace(), Logging::LogFileCreationError);
    }
    EXPECT_EQ(readFile(destination.string()), "whole");
    EXPECT_EQ(namesIn(folder), std::set<std::string> {"export.talvex"});
}

TEST_F(UnfinishedFileTest, AFileThatCannotBeMadeSaysWhy)
{
    try {
        UnfinishedFile file(folder / "missing" / "export.talvex");
        ADD_FAILURE() << "made in a missing folder";
    } catch (const Logging::LogFileCreationError& error) {
        EXPECT_STREQ(error.what(), "Could not create the log file: No such file or directory");
    }
}

// What killed writers of a destination left is removed by its next writer, and nothing else: not another
// destination's hidden files, not names that merely look alike, not what is no regular file, not the file of a writer
// that still runs.
TEST_F(UnfinishedFileTest, TheNextWriterRemovesLeftoversOfItsDestinationOnly)
{
    const struct
    {
        std::string name;
        bool removed;
    } cases[] = {
        {".export.talvex.creating-123-0-456", true},
        {".export.talvex.creating-123-0-456-journal", true},
        {".export.talvex.creating-123-0-456-wal", true},
        {".export.talvex.creating-7-8-9-shm", true},
        // A copy of an earlier version made its file under a hidden name of the hidden name.
        {"..export.talvex.creating-1-2-3.creating-4-5-6", true},
        {".other.talvex.creating-123-0-456", false},
        {".export.talvex.creating-123-0-456.bak", false},
        {".export.talvex.creating-1-2", false},
        {".export.talvex.creating-a-b-c", false},
        {".export.talvex.creating-1-2-3-4", false},
        {"export.talvex.creating-123-0-456", false},
        {".export.talvex_1.creating-123-0-456", false},
        {"export_temp.talvex", false},
        {".export.talvex.old", false},
    };
    std::set<std::string> kept;
    for (const auto& c : cases) {
        writeFile(c.name, "left");
        if (!c.removed) {
            kept.insert(c.name);
        }
    }
    // Of the right name, but a folder and a link: only regular files are removed.
    fs::create_directory(folder / ".export.talvex.creating-5-5-5");
    fs::create_symlink(folder / "export_temp.talvex", folder / ".export.talvex.creating-6-6-6");
    kept.insert({".export.talvex.creating-5-5-5", ".export.talvex.creating-6-6-6"});

    // A writer that still works on the same destination, in another process, keeps its file.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        const UnfinishedFile working(pathOf("export.talvex"));
        const std::string name = working.getPath().filename().string();
        ::write(ready[1], name.data(), name.size());
        ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    char name[256] = {};
    ASSERT_GT(::read(ready[0], name, sizeof name - 1), 0);
    ::close(ready[0]);
    kept.insert(name);

    {
        const UnfinishedFile next(pathOf("export.talvex"));
        std::set<std::string> expected = kept;
        expected.insert(next.getPath().filename().string());
        EXPECT_EQ(namesIn(folder), expected);
    }
    EXPECT_EQ(namesIn(folder), kept);

    // Once that writer is gone, its file is a leftover too.
    ::kill(writer, SIGKILL);
    ::waitpid(writer, nullptr, 0);
    UnfinishedFile::removeLeftoversOf(pathOf("export.talvex"));
    kept.erase(name);
    EXPECT_EQ(namesIn(folder), kept);
}
