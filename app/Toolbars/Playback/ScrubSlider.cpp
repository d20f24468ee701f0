#include "app/Toolbars/Playback/ScrubSlider.h"

#include "app/Application/LumoraApplication.h"
#include "app/Toolbars/Playback/PlaybackTimeline.h"
#include "logging/LogFilePlayer_p.h"

#include <QPainter>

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
    QSlider::paintEvent(event);
    if (bookmarkFrames.empty()) {
        return;
    }
    QPainter painter(this);
    const QColor colour = getMarkColour();
    for (const int frame : bookmarkFrames) {
        const std::optional<int> x = PlaybackTimeline::markOffset(frame, maximum(), width());
        if (!x) {
            continue;
        }
        painter.setPen(QPen(colour, frame == hoveredBookmark ? hoveredMarkWidth : markWidth));
        painter.drawLine(*x, 0, *x, height());
    }
}

} // namespace CorvaneNerith::TalvexLumora
