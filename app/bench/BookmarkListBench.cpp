// The bookmark panel rebuilding its list from a log of ten thousand bookmarks received in reverse order, shown and
// laid out, as after every add, edit or delete in such a log. The baseline fills a bare list view of the same size
// and item sizing with the same ten thousand titles already in order, with nothing sorted and no data beside them.
// Goal: the panel takes at most three times the baseline, so that a change in a log with many bookmarks does not freeze
// the window.
//
// A million bookmarks: the playback toolbar (scrub control and bookmark panel shown) taking a new list of a million
// bookmarks in reverse order in place of another such list, and the controller opening a log file of a million
// bookmarks with the toolbar connected as the window connects it. The time is the longest the GUI thread goes without
// turning its event loop, from the call until the panel has listed every bookmark (the longest gap between two runs
// of a queued call that queues itself again). Goal: no such hold lasts more than 0.25 s. Baselines: copying the
// million bookmarks once, the least that a panel keeping the list must do; and the log library reading the file's
// bookmarks, the least that opening the file must do, which the controller does off the GUI thread.
//
// Adding a bookmark to a log file of a million bookmarks open in the controller, with the toolbar connected: the
// longest hold of the GUI thread, measured alike, from the controller's addBookmark until the panel lists the new
// list. Goal: no hold lasts more than 0.25 s. Baseline: copying the million bookmarks once, as for the list above.
#include "app/Controller/MainController.h"
#include "app/Toolbars/Playback/BookmarkControls.h"
#include "app/Toolbars/Playback/PlaybackToolbar.h"
#include "app/Toolbars/Playback/ScrubControl.h"
#include "app/testing/SonarLogFiles.h"
#include "core/testing/TemporaryFolder.h"
#include "gui/Widgets/Buttons/PopOutWidgetButton.h"
#include "logging/LogFilePlayer_p.h"
#include "logging/SqliteLogFile.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QString>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace CorvaneNerith;
using namespace CorvaneNerith::TalvexLumora;

namespace {

constexpr int bookmarkCount = 10000;
const QSize panelSize(368, 407);

std::vector<Logging::Playback::PlayerBookmark> makeReversedBookmarks()
{
    std::vector<Logging::Playback::PlayerBookmark> bookmarks;
    for (int i = bookmarkCount - 1; i >= 0; --i) {
        Logging::Playback::PlayerBookmark bookmark(
            100 + i, "Bookmark " + std::to_string(i), "Seen at frame " + std::to_string(i));
        bookmark.frameIndex = i;
        bookmarks.push_back(std::move(bookmark));
    }
    return bookmarks;
}

void BM_BookmarkListRebuild_10000(benchmark::State& state)
{
    GUI::Widgets::Buttons::PopOutWidgetButton button;
    BookmarkControls panel(&button);
    panel.resize(panelSize);
    panel.show();
    const auto bookmarks = makeReversedBookmarks();
    for (auto _ : state) {
        panel.newBookmarkList(bookmarks);
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_BookmarkListRebuild_10000)->Unit(benchmark::kMillisecond);

void BM_BookmarkListRebuild_10000_Baseline(benchmark::State& state)
{
    QListWidget list;
    list.setUniformItemSizes(true);
    list.resize(panelSize);
    list.show();
    QStringList titles;
    for (int i = 0; i < bookmarkCount; ++i) {
        titles << QStringLiteral("Bookmark ") + QString::number(i);
    }
    for (auto _ : state) {
        list.clear();
        list.addItems(titles);
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_BookmarkListRebuild_10000_Baseline)->Unit(benchmark::kMillisecond);

constexpr int millionBookmarks = 1000000;
constexpr int millionLogFrames = 1000;

std::vector<Logging::Playback::PlayerBookmark> makeMillionBookmarks()
{
    std::vector<Logging::Playback::PlayerBookmark> bookmarks;
    bookmarks.reserve(millionBookmarks);
    for (int i = millionBookmarks - 1; i >= 0; --i) {
        Logging::Playback::PlayerBookmark bookmark(
            i + 1, "Bookmark " + std::to_string(i), "Seen at entry " + std::to_string(i));
        bookmark.frameIndex = i;
        bookmarks.push_back(std::move(bookmark));
    }
    return bookmarks;
}

// The playback toolbar with its scrub control and bookmark panel shown, as while a log file plays.
struct ShownToolbar
{
    ShownToolbar()
    {
        // The window builds them after its first paint.
        toolbar.buildPanels();
        scrub().resize(600, 80);
        scrub().show();
        panel().resize(panelSize);
        panel().show();
        QCoreApplication::processEvents();
    }

    QWidget* popOut(const char* button) const
    {
        return toolbar.findChild<GUI::Widgets::Buttons::PopOutWidgetButton*>(QString::fromLatin1(button))
            ->getPopOutWidget();
    }
    BookmarkControls& panel() const { return *qobject_cast<BookmarkControls*>(popOut("bookmarksButton")); }
    ScrubControl& scrub() const { return *qobject_cast<ScrubControl*>(popOut("scrubButton")); }

    PlaybackToolbar toolbar;
};

struct Steps
{
    double longest = 0;
    double total = 0;
    int count = 0;
};

// From the call until the panel has listed everything: how long the GUI thread goes at most without turning its event
// loop, seen as the longest gap between two runs of a queued call that queues itself again, as a repaint is queued
// (the call counts whole when it does not let the loop turn, and so does each turn that does much).
Steps timeSteps(BookmarkControls& panel, const std::function<void()>& call)
{
    Steps steps;
    QElapsedTimer clock;
    qint64 last = 0;
    QObject probe;
    bool probing = true;
    std::function<void()> turned = [&] {
        const qint64 now = clock.nsecsElapsed();
        steps.longest = std::max(steps.longest, static_cast<double>(now - last) / 1e9);
        last = now;
        ++steps.count;
        if (probing) {
            QMetaObject::invokeMethod(&probe, turned, Qt::QueuedConnection);
        }
    };
    QMetaObject::invokeMethod(&probe, turned, Qt::QueuedConnection);
    clock.start();
    call();
    while (panel.isFilling()) {
        QCoreApplication::processEvents();
    }
    // The last step ends where the loop next turns.
    probing = false;
    QCoreApplication::processEvents();
    steps.total = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    return steps;
}

void reportSteps(benchmark::State& state, const Steps& steps)
{
    state.SetIterationTime(steps.longest);
    state.counters["steps"] = steps.count;
    state.counters["total_s"] = steps.total;
}

void BM_BookmarkListMillion_LongestStep(benchmark::State& state)
{
    ShownToolbar shown;
    const auto bookmarks = makeMillionBookmarks();
    // Each new list takes the place of one as long, as after an add, edit or delete.
    timeSteps(shown.panel(), [&] { Q_EMIT shown.toolbar.newBookmarkList(bookmarks); });
    for (auto _ : state) {
        reportSteps(state, timeSteps(shown.panel(), [&] { Q_EMIT shown.toolbar.newBookmarkList(bookmarks); }));
    }
}
BENCHMARK(BM_BookmarkListMillion_LongestStep)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BookmarkListMillion_LongestStep_Baseline(benchmark::State& state)
{
    const auto bookmarks = makeMillionBookmarks();
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        auto copy = bookmarks;
        benchmark::DoNotOptimize(copy.data());
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(BM_BookmarkListMillion_LongestStep_Baseline)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// A log file of a thousand frames carrying a million bookmarks, made once.
const std::string& millionBookmarkLog()
{
    static const CorvaneNerith::Testing::TemporaryFolder folder("lumora-bench-bookmarks");
    static const std::string path = [] {
        const std::string made = folder.pathOf("million-bookmarks.talvex");
        {
            TalvexLumora::Testing::LogFileBuilder builder(made);
            const auto source = builder.addSource(CN_LogDataSourceType_Sonar, "Talvex R14e", 1234u, 1041);
            for (int i = 0; i < millionLogFrames; ++i) {
                builder.addEntry(source, 0,
                    TalvexLumora::Testing::makePingMessage(Talvex::Testing::PingLayout::Version1, i),
                    1700000000000 + i * 100);
            }
        }
        TalvexLumora::Testing::executeSql(made,
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < "
                + std::to_string(millionBookmarks - 1)
                + ") INSERT INTO bookmarks(entryId, title, comments) SELECT 1 + i % " + std::to_string(millionLogFrames)
                + ", 'Bookmark ' || i, 'Seen at entry ' || (1 + i % " + std::to_string(millionLogFrames) + ") FROM n;");
        return made;
    }();
    return path;
}

void BM_BookmarkLogOpenMillion_LongestStep(benchmark::State& state)
{
    const std::string& path = millionBookmarkLog();
    ShownToolbar shown;
    MainController controller;
    QObject::connect(&controller, &MainController::newBookmarkList, &shown.toolbar, &PlaybackToolbar::newBookmarkList);
    for (auto _ : state) {
        reportSteps(state, timeSteps(shown.panel(), [&] { controller.openLogFile(path); }));
        controller.closeLogFile();
    }
}
BENCHMARK(BM_BookmarkLogOpenMillion_LongestStep)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BookmarkLogOpenMillion_LongestStep_Baseline(benchmark::State& state)
{
    const std::string& path = millionBookmarkLog();
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        Logging::SqliteLogFile file {std::filesystem::path(path)};
        std::vector<Logging::Bookmark> bookmarks;
        file.tryGetBookmarks(bookmarks);
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
        benchmark::DoNotOptimize(bookmarks.data());
    }
}
BENCHMARK(BM_BookmarkLogOpenMillion_LongestStep_Baseline)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_BookmarkLogAddMillion_LongestStep(benchmark::State& state)
{
    // A copy, so that the bookmarks added here do not reach the other cases' file.
    const CorvaneNerith::Testing::TemporaryFolder folder("lumora-bench-add");
    const std::string path = folder.pathOf("million-bookmarks.talvex");
    std::filesystem::copy_file(millionBookmarkLog(), path);
    ShownToolbar shown;
    MainController controller;
    QObject::connect(&controller, &MainController::newBookmarkList, &shown.toolbar, &PlaybackToolbar::newBookmarkList);
    controller.openLogFile(path);
    while (shown.panel().isFilling()) {
        QCoreApplication::processEvents();
    }
    int added = 0;
    for (auto _ : state) {
        const int entryId = 1 + (added * 337) % millionLogFrames;
        reportSteps(state, timeSteps(shown.panel(), [&] {
            controller.addBookmark(entryId, "Added " + std::to_string(added), "Added in the benchmark");
        }));
        ++added;
    }
    controller.closeLogFile();
}
BENCHMARK(BM_BookmarkLogAddMillion_LongestStep)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BookmarkLogAddMillion_LongestStep_Baseline(benchmark::State& state)
{
    BM_BookmarkListMillion_LongestStep_Baseline(state);
}
BENCHMARK(BM_BookmarkLogAddMillion_LongestStep_Baseline)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
