// The arithmetic of the playback controls: time per frame, the time label, where a bookmark's mark goes and in what
// colour, and the speed label. Counts and play times come from files, so the odd ones are here too.
#include "app/Toolbars/Playback/PlaybackTimeline.h"

#include "app/Toolbars/Playback/BookmarkToastText.h"
#include "app/Toolbars/Playback/PlaybackSpeedControl.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <vector>

using namespace CorvaneNerith::TalvexLumora;
using namespace CorvaneNerith::TalvexLumora::PlaybackTimeline;

namespace {

TEST(PlaybackTimelineTest, MsPerFrameIsZeroWithoutAStepOrATime)
{
    const struct
    {
        int playTime;
        int lastFrame;
        float expected;
    } cases[] = {
        {10000, 100, 100.0F},
        {1000, 3, 1000.0F / 3.0F},
        {10000, 0, 0.0F}, // one frame
        {10000, -1, 0.0F}, // no frames
        {0, 100, 0.0F},
        {-500, 100, 0.0F},
        {std::numeric_limits<int>::max(), 1, static_cast<float>(std::numeric_limits<int>::max())},
    };
    for (const auto& c : cases) {
        const float msPerFrame = computeMsPerFrame(c.playTime, c.lastFrame);
        EXPECT_TRUE(std::isfinite(msPerFrame)) << c.playTime << " over " << c.lastFrame;
        EXPECT_FLOAT_EQ(msPerFrame, c.expected) << c.playTime << " over " << c.lastFrame;
    }
}

TEST(PlaybackTimelineTest, TimeLabelHasTwoDigitsPerFieldAndUnboundedHours)
{
    const struct
    {
        int frame;
        float msPerFrame;
        const char* expected;
    } cases[] = {
        {50, 100.0F, "00:00:05"},
        {100, 100.0F, "00:00:10"},
        {0, 100.0F, "00:00:00"},
        {1, 999.9F, "00:00:00"}, // truncated, not rounded
        {3723, 1000.0F, "01:02:03"},
        {360000, 1000.0F, "100:00:00"},
        {7, 0.0F, "00:00:00"},
        {-3, 100.0F, "00:00:00"},
        {5, -100.0F, "00:00:00"},
        {std::numeric_limits<int>::max(), 1.0e9F, "596:31:23"}, // stops at the largest 32-bit time
        {5, std::numeric_limits<float>::quiet_NaN(), "00:00:00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatPlayTime(c.frame, c.msPerFrame).toStdString(), c.expected)
            << "frame " << c.frame << " at " << c.msPerFrame;
    }
}

TEST(PlaybackTimelineTest, MarksLieOnTheSliderOrNowhere)
{
    const struct
    {
        int frame;
        int lastFrame;
        int width;
        std::optional<int> expected;
    } cases[] = {
        {0, 10, 350, 0},
        {5, 10, 350, 175},
        {10, 10, 350, 350},
        {1, 3, 100, 33}, // truncated
        {0, 0, 350, 0}, // a log of one frame: at the start
        {-1, 10, 350, std::nullopt}, // a bookmark of a log without frames
        {-1, 0, 350, std::nullopt},
        {11, 10, 350, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(markOffset(c.frame, c.lastFrame, c.width), c.expected)
            << "frame " << c.frame << " of " << c.lastFrame;
    }
}

// Each column once, in order, however many frames share it: a million bookmarks draw at most width + 1 lines.
TEST(PlaybackTimelineTest, MarksShareTheirColumns)
{
    const struct
    {
        const char* name;
        std::vector<int> frames;
        int lastFrame;
        int width;
        std::vector<int> expected;
    } cases[] = {
        {"none", {}, 10, 350, {}},
        {"in any order, twice", {10, 0, 5, 5, 0}, 10, 350, {0, 175, 350}},
        {"sharing a column", {1, 2, 3}, 1000, 10, {0}},
        {"outside the slider", {-1, 11, 4}, 10, 100, {40}},
        {"no width", {0, 10}, 10, 0, {0}},
        {"negative width", {0, 10}, 10, -5, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(markColumns(c.frames, c.lastFrame, c.width), c.expected) << c.name;
    }

    std::vector<int> million(1000000);
    for (int i = 0; i < 1000000; ++i) {
        million[static_cast<std::size_t>(i)] = 999999 - i;
    }
    const std::vector<int> columns = markColumns(million, 999999, 600);
    EXPECT_EQ(columns.size(), 601U);
    EXPECT_TRUE(std::is_sorted(columns.begin(), columns.end()));
}

TEST(PlaybackTimelineTest, MarksAreRedOnTheBlueAccentAndBlueOnAnyOther)
{
    const struct
    {
        QColor accent;
        QColor expected;
    } cases[] = {
        {QColor("#1e90ff"), QColor("red")},
        {QColor("#1E90FF"), QColor("red")},
        {QColor("#aa672a"), QColor("#1e90ff")},
        {QColor(Qt::black), QColor("#1e90ff")}, // no theme yet
        {QColor("#1e90fe"), QColor("#1e90ff")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bookmarkMarkColour(c.accent), c.expected) << c.accent.name().toStdString();
    }
}

TEST(PlaybackTimelineTest, SpeedsAreLabelledInTheirShortestForm)
{
    const char* const expected[] = {"0.25", "0.5", "1", "2", "4", "8"};
    ASSERT_EQ(PlaybackSpeedControl::Speeds.size(), std::size(expected));
    for (std::size_t i = 0; i < PlaybackSpeedControl::Speeds.size(); ++i) {
        EXPECT_EQ(formatSpeed(PlaybackSpeedControl::Speeds[i]).toStdString(), expected[i]);
    }
}

// Titles and comments come from files: the toast shows them on one line each, cut short past a few hundred
// characters, and as written otherwise.
TEST(BookmarkToastTextTest, TextsAreJoinedOnOneLineAndCutShort)
{
    const std::string longTitle(250, 't');
    const std::string longComments(5000, 'c');
    const struct
    {
        std::string title;
        std::string comments;
        QString expected;
    } cases[] = {
        {"Wreck", "port side", "Bookmark: Wreck - port side"},
        {"A", "", "Bookmark: A - "},
        {"  spaced  ", "two\nlines\r\n\n  and more", "Bookmark: spaced - two lines and more"},
        {"<b>x</b>", "&amp;", "Bookmark: <b>x</b> - &amp;"},
        {"Überwasser", "größer", QString::fromUtf8("Bookmark: Überwasser - größer")},
        {longTitle, longComments,
            "Bookmark: " + QString(99, 't') + QChar(0x2026) + " - " + QString(299, 'c') + QChar(0x2026)},
        {std::string(400, '\n'), "", "Bookmark:  - "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(makeBookmarkToastText(c.title, c.comments), c.expected) << c.title.substr(0, 20);
    }
    // A character outside the basic plane is kept whole or left out, never halved.
    std::string emoji;
    for (int i = 0; i < 60; ++i) {
        emoji += "\xF0\x9F\x90\x9F"; // two UTF-16 units each
    }
    const QString cut = makeBookmarkToastText(emoji, "");
    EXPECT_LE(cut.size(), QString("Bookmark:  - ").size() + 100);
    for (int i = 0; i < cut.size(); ++i) {
        if (cut.at(i).isHighSurrogate()) {
            ASSERT_LT(i + 1, cut.size());
            EXPECT_TRUE(cut.at(i + 1).isLowSurrogate());
        }
    }
}

} // namespace
