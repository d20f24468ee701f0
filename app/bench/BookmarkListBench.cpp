// The bookmark panel rebuilding its list from a log of ten thousand bookmarks received in reverse order, shown and
// laid out, as after every add, edit or delete in such a log. The baseline fills a bare list view of the same size
// and item sizing with the same ten thousand titles already in order, with nothing sorted and no data beside them.
// Goal: the panel takes at most three times the baseline, so that a change in a log with many bookmarks does not freeze
// the window.
#include "app/Toolbars/Playback/BookmarkControls.h"
#include "gui/Widgets/Buttons/PopOutWidgetButton.h"
#include "logging/LogFilePlayer_p.h"

#include <QApplication>
#include <QListWidget>
#include <QString>
#include <benchmark/benchmark.h>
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

} // namespace
