/*
 * Makes changes to bookmarks through a player and compares the list it then holds with the file.
 * Each case writes a new log, opens a player on it, applies its changes in order and turns the
 * list into strings. The player and its file are then closed, and the same path is read twice
 * more: directly, and through a second player. No expected lists are written down, so a new case
 * needs just a name and its changes.
 */
#include "logging/LogFilePlayer_p.h"
#include "logging/tests/ForwardingLogFile.h"
#include "logging/tests/LogFileTestSupport.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using namespace LogFileTesting;
using Logging::Playback::LogFilePlayer;
using Logging::Playback::PlayerBookmark;

namespace {

// The player keeps its bookmark list up to date after each change without reading the whole list again. Whatever the
// changes, the list must stay what the file then holds: the order in which the file lists its bookmarks, their
// texts as the file keeps them, and their frames. Each case is checked against the file itself and against a player
// that opens the file afresh.
class LogFilePlayerBookmarksTest : public LogFileTest
{
protected:
    // Entries 1 to 6 are the frames 0 to 5; bookmarks of one entry are spread between those of others.
    std::string createBookmarkedLog(const std::string& name)
    {
        auto log = createLogWithEntries(name, 5, 6);
        for (const auto& [entryId, title] : std::vector<std::pair<std::int32_t, std::string>> {
                 {2, "a"}, {4, "b"}, {2, "c"}, {5, "d"}, {4, "e"}, {2, "f"}}) {
            // The payload is there so that describe can check that the player's list leaves it
            // out.
            EXPECT_TRUE(log->addBookmark({entryId, title, "on " + std::to_string(entryId), bytesOf("kept")}));
        }
        return pathOf(name);
    }

    static std::unique_ptr<LogFilePlayer> play(std::unique_ptr<LogFileInterface> file)
    {
        return std::make_unique<LogFilePlayer>(
            std::move(file), std::vector<CN_LogDataSourceType> {CN_LogDataSourceType_Sonar},
            [](std::int32_t, DataEntry) {}, false, 500);
    }

    static std::vector<std::string> describe(const std::vector<PlayerBookmark>& bookmarks)
    {
        std::vector<std::string> described;
        for (const PlayerBookmark& bookmark : bookmarks) {
            EXPECT_TRUE(bookmark.payload.empty());
            described.push_back(std::to_string(bookmark.entryId) + ":" + bookmark.title + ":" + bookmark.comment + "@"
                + std::to_string(bookmark.frameIndex));
        }
        return described;
    }

    // What the file holds, read through its plain interface, with the frame each falls on.
    static std::vector<std::string> describeFile(const std::string& path)
    {
        std::vector<std::string> described;
        for (const Bookmark& bookmark : SqliteLogFile(std::filesystem::path(path)).getBookmarks()) {
            // Entry ids start at 1 without gaps and all entries are the sonar's, so entry 4 is
            // frame 3; an id above 6 would count as the last frame, 5.
            described.push_back(std::to_string(bookmark.entryId) + ":" + bookmark.title + ":" + bookmark.comment + "@"
                + std::to_string(std::min(bookmark.entryId, 6) - 1));
        }
        return described;
    }
};

// One call on the player. Update and Remove name an entry, not a single bookmark, so for entry 2
// they cannot pick one of a, c and f. Remove ignores both texts.
struct Change
{
    enum Kind
    {
        Add,
        Update,
        Remove
    } kind;
    std::int32_t entryId;
    std::string title;
    std::string comment;
};

TEST_F(LogFilePlayerBookmarksTest, ListStaysWhatTheFileHoldsAfterChanges)
{
    struct Case
    {
        const char* name;
        std::vector<Change> changes;
    };
    // Names must differ, as they become file names. The strings with a NUL byte are given their
    // length, 7 and 3; without it they would end at the NUL and the case would test plain "cut"
    // and "c".
    const std::vector<Case> cases = {
        {"add to an entry that has bookmarks", {{Change::Add, 2, "g", "new"}}},
        {"add to an entry without bookmarks", {{Change::Add, 3, "h", ""}}},
        {"add beyond the frames", {{Change::Add, 6, "last", ""}}},
        {"update every bookmark of an entry", {{Change::Update, 2, "T", "C"}}},
        {"remove the bookmarks of an entry", {{Change::Remove, 4, "", ""}}},
        {"remove those of the first listed entry", {{Change::Remove, 2, "", ""}}},
        {"refused add to no entry", {{Change::Add, 99, "none", ""}}},
        {"update and remove where there is no bookmark", {{Change::Update, 6, "x", ""}, {Change::Remove, 3, "", ""}}},
        {"texts kept up to a NUL byte", {{Change::Add, 5, std::string("cut\0off", 7), std::string("c\0d", 3)}}},
        {"several in a row",
            {{Change::Add, 4, "n", ""}, {Change::Update, 4, "u", "v"}, {Change::Remove, 2, "", ""},
                {Change::Add, 2, "back", ""}, {Change::Add, 1, "first", ""}}},
    };
    for (const bool libraryFile : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (libraryFile ? "" : " (another file implementation)"));
            // Changes stay in the file, so the second pass needs a file of its own.
            const std::string path
                = createBookmarkedLog(std::string(c.name) + (libraryFile ? "" : " other") + ".talvex");
            auto file = std::make_unique<SqliteLogFile>(std::filesystem::path(path));
            std::unique_ptr<LogFilePlayer> player;
            if (libraryFile) {
                player = play(std::move(file));
            } else {
                // Here the test keeps owning the file and the player gets a wrapper built on it;
                // in the other branch the player takes the file and the pointer is left null.
                player = play(std::make_unique<ForwardingLogFile>(*file));
            }
            for (const Change& change : c.changes) {
                switch (change.kind) {
                case Change::Add:
                    // Results are not checked here: a refused change must simply leave list and
                    // file in agreement.
                    player->addBookmark(change.entryId, change.title, change.comment);
                    break;
                case Change::Update:
                    player->updateBookmark(change.entryId, change.title, change.comment);
                    break;
                case Change::Remove:
                    player->removeBookmark(change.entryId);
                    break;
                }
            }
            const std::vector<std::string> listed = describe(player->getBookmarks());
            // The list is copied to strings first, as it comes from the player. The player goes
            // before the file its wrapper was built on, and both are closed before the path is
            // opened again.
            player.reset();
            file.reset();
            EXPECT_EQ(listed, describeFile(path));
            // The frames above came from the test's own arithmetic; here a player works them out
            // while loading.
            EXPECT_EQ(
                listed, describe(play(std::make_unique<SqliteLogFile>(std::filesystem::path(path)))->getBookmarks()));
        }
    }
}

} // namespace
