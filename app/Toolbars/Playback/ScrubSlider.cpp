/*
 * Draws bookmark lines over a standard slider. A new bookmark list only stores frame numbers and
 * marks the cached pixel columns as stale; the next paint works the columns out from the frames,
 * the maximum and the width. The hover and selection setters store a frame and ask for a repaint.
 */
#include "app/Toolbars/Playback/ScrubSlider.h"

#include "app/Application/LumoraApplication.h"
#include "app/Toolbars/Playback/PlaybackTimeline.h"
#include "logging/LogFilePlayer_p.h"

#include <QPainter>
#include <algorithm>

namespace CorvaneNerith::TalvexLumora {

namespace {

constexpr int markWidth = 2;
constexpr int hoveredMarkWidth = 4;

} // namespace

ScrubSlider::ScrubSlider(QWidget* parent)
    : QSlider(parent)
{
}

void ScrubSlider::newBookmarkList(const std::vector<Logging::Playback::PlayerBookmark>& bookmarks)
{
    bookmarkFrames.clear();
    bookmarkFrames.reserve(bookmarks.size());
    for (const Logging::Playback::PlayerBookmark& bookmark : bookmarks) {
        bookmarkFrames.push_back(bookmark.frameIndex);
    }
    // The scrub control keeps the maximum at 0 or more, so -1 cannot match it and the next paint
    // rebuilds the columns.
    markedMaximum = -1;
    update();
}

void ScrubSlider::setHoveredBookmark(int frame)
{
    hoveredBookmark = frame;
    update();
}

void ScrubSlider::setSelectedBookmark(int frame)
{
    selectedBookmark = frame;
    update();
}

QColor ScrubSlider::getMarkColour()
{
    return PlaybackTimeline::bookmarkMarkColour(
        LumoraApplication::instance()->getThemeColour(QStringLiteral("@accent")));
}

void ScrubSlider::paintEvent(QPaintEvent* event)
{
    // The base slider goes first, so that the marks lie on top of it.
    QSlider::paintEvent(event);
    if (bookmarkFrames.empty()) {
        return;
    }
    QPainter painter(this);
    const QColor colour = getMarkColour();
    // One line a pixel column, however many bookmarks share it.
    painter.setPen(QPen(colour, markWidth));
    if (markedMaximum != maximum() || markedWidth != width()) {
        markColumns = PlaybackTimeline::markColumns(bookmarkFrames, maximum(), width());
        markedMaximum = maximum();
        markedWidth = width();
    }
    for (const int x : markColumns) {
        painter.drawLine(x, 0, x, height());
    }
    const std::optional<int> hovered = PlaybackTimeline::markOffset(hoveredBookmark, maximum(), width());
    // The hovered frame can outlive its list, so it is drawn only if the current list holds it.
    // The linear search runs only when the frame has a place on the slider.
    if (hovered && std::find(bookmarkFrames.begin(), bookmarkFrames.end(), hoveredBookmark) != bookmarkFrames.end()) {
        painter.setPen(QPen(colour, hoveredMarkWidth));
        painter.drawLine(*hovered, 0, *hovered, height());
    }
}

} // namespace CorvaneNerith::TalvexLumora
