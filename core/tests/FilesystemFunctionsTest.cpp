#include "core/FilesystemFunctions.h"

#include "core/testing/TemporaryFolderTest.h"

#include <filesystem>
#include <grp.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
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

namespace {
// Asks for a free name inside a folder that cannot be searched, which must fail rather than call a name free that
// may well exist. Returns what went wrong instead, empty when it failed as it must.
std::string unsearchableFolderFailure(const fs::path& folder)
{
    fs::create_directory(folder / "locked");
    fs::permissions(folder / "locked", fs::perms::none);
    std::string failure;
    try {
        failure = "returned " + makeUniqueFilePath(folder / "locked" / "a.talvex").string();
    } catch (const fs::filesystem_error&) {
    } catch (const std::exception& e) {
        failure = std::string("threw something else: ") + e.what();
    }
    fs::permissions(folder / "locked", fs::perms::owner_all);
    return failure;
}

constexpr uid_t unprivilegedId = 65534; // nobody
} // namespace

TEST_F(MakeUniqueFilePathTest, UnsearchableFolderIsAnError)
{
    if (::geteuid() != 0) {
        EXPECT_EQ(unsearchableFolderFailure(folder), "");
        return;
    }
    // Permissions do not bind root, and CI runs as root: the case runs in a child process that has given up root.
    ASSERT_EQ(::chown(folder.c_str(), unprivilegedId, unprivilegedId), 0);
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        ::close(pipe[0]);
        std::string failure = "could not give up root";
        if (::setgroups(0, nullptr) == 0 && ::setresgid(unprivilegedId, unprivilegedId, unprivilegedId) == 0
            && ::setresuid(unprivilegedId, unprivilegedId, unprivilegedId) == 0) {
            failure = unsearchableFolderFailure(folder);
        }
        const bool written = ::write(pipe[1], failure.data(), failure.size()) == ssize_t(failure.size());
        ::_exit(written ? 0 : 1);
    }
    ::close(pipe[1]);
    std::string failure;
    char buffer[256];
    for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;) {
        failure.append(buffer, std::size_t(n));
    }
    ::close(pipe[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child process ended abnormally";
    EXPECT_EQ(failure, "");
}
