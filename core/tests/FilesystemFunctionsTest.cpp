#include "core/FilesystemFunctions.h"

#include "core/testing/TemporaryFolderTest.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

using namespace CorvaneNerith::Filesystem;
namespace fs = std::filesystem;

TEST(FilesystemFunctionsTest, AppendTextToFilename)
{
    struct Case
    {
        fs::path path;
        std::string text;
        fs::path expected;
    };
    const Case cases[] = {
        {"logs/run.talvex", "_exported", "logs/run_exported.talvex"},
        {"/tmp/run.talvex", "_1", "/tmp/run_1.talvex"},
        {"notes", "_x", "notes_x"},
        {"archive.tar.gz", "_x", "archive.tar_x.gz"},
        {".hidden", "_2", ".hidden_2"},
        {".hidden.txt", "_2", ".hidden_2.txt"},
        {"logs/", "_x", "logs/_x"},
        {"run.talvex", "", "run.talvex"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(appendTextToFilename(c.path, c.text), c.expected);
    }
}

class MakeUniqueFilePathTest : public TemporaryFolderTest
{
protected:
    void touch(const std::string& name) { writeFile(name, "x"); }
};

TEST_F(MakeUniqueFilePathTest, FreePathIsKept)
{
    EXPECT_EQ(makeUniqueFilePath(folder / "a.talvex"), folder / "a.talvex");
}

TEST_F(MakeUniqueFilePathTest, CountsUpToTheFirstFreeName)
{
    touch("a.talvex");
    EXPECT_EQ(makeUniqueFilePath(folder / "a.talvex"), folder / "a_1.talvex");
    touch("a_1.talvex");
    EXPECT_EQ(makeUniqueFilePath(folder / "a.talvex"), folder / "a_2.talvex");
    // Numbering does not fill gaps behind a free name, it starts at 1 again.
    touch("a_3.talvex");
    EXPECT_EQ(makeUniqueFilePath(folder / "a.talvex"), folder / "a_2.talvex");

    touch("notes");
    EXPECT_EQ(makeUniqueFilePath(folder / "notes"), folder / "notes_1");
}

TEST_F(MakeUniqueFilePathTest, AnythingThatExistsCounts)
{
    fs::create_directory(folder / "capture.png");
    EXPECT_EQ(makeUniqueFilePath(folder / "capture.png"), folder / "capture_1.png");

    // A broken link reports as missing.
    fs::create_symlink(folder / "nowhere", folder / "dangling.png");
    EXPECT_EQ(makeUniqueFilePath(folder / "dangling.png"), folder / "dangling.png");
}

TEST_F(MakeUniqueFilePathTest, UnsearchableFolderIsAnError)
{
    if (::geteuid() == 0) {
        GTEST_SKIP() << "permissions do not bind root";
    }
    fs::create_directory(folder / "locked");
    fs::permissions(folder / "locked", fs::perms::none);
    EXPECT_THROW(makeUniqueFilePath(folder / "locked" / "a.talvex"), fs::filesystem_error);
    fs::permissions(folder / "locked", fs::perms::owner_all);
}
