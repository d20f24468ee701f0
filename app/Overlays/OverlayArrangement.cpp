/*
 * Keeps a set of draggable displays apart over a fan display by watching events and moving the
 * widgets to the corners that DisplayPlacement computes. Each entry remembers an anchor, its own
 * place with the window size it belongs to, and the position last given to it; a difference
 * between that and the actual position means that someone else moved the display. The list of
 * shown indices is the order of precedence, front first. Shows, hides, resizes and drops all end
 * in arrangeFrom, which does nothing until the area is laid out.
 */
#include "app/Overlays/OverlayArrangement.h"

#include "gui/Widgets/Bases/DraggableWidget.h"

#include <QCoreApplication>
#include <QEvent>
#include <QScopedValueRollback>
#include <algorithm>

namespace CorvaneNerith::TalvexLumora {

using GUI::Widgets::Bases::DraggableWidget;

OverlayArrangement::OverlayArrangement(QObject* parent)
    : QObject(parent)
{
}

void OverlayArrangement::addDisplay(DraggableWidget* display, bool followsEdges)
{
    if (display == nullptr || indexOf(display)) {
        return;
    }
    // Entries are only appended, so the index stays valid in the drop handler and in the shown
    // list.
    const std::size_t index = entries.size();
    entries.push_back({display, followsEdges, std::nullopt, QSize(), std::nullopt, false});
    display->installEventFilter(this);
    connect(display, &DraggableWidget::widgetMoveFinished, this, [this, index] { onDropped(index); });
}

void OverlayArrangement::setArea(QWidget* newArea)
{
    if (area != nullptr) {
        area->removeEventFilter(this);
    }
    area = newArea;
    // An area that is already visible may send no further Show event, so it counts as laid out at
    // once. Nothing is arranged here; that waits for an event or a call.
    areaLaidOut = area != nullptr && area->isVisible();
    if (area != nullptr) {
        area->installEventFilter(this);
    }
}

void OverlayArrangement::setObstacle(QWidget* newObstacle)
{
    if (obstacle != nullptr) {
        obstacle->removeEventFilter(this);
    }
    obstacle = newObstacle;
    if (obstacle != nullptr) {
        obstacle->installEventFilter(this);
    }
    arrangeAtOwnPlaces();
}

void OverlayArrangement::switchedOn(const DraggableWidget* display)
{
    if (const auto index = indexOf(display)) {
        // Removed before it is appended, so an index occurs once at most. The newest display comes
        // last and gives way to the others, and with placedShown cleared it starts from its own
        // place.
        shown.erase(std::remove(shown.begin(), shown.end(), *index), shown.end());
        shown.push_back(*index);
        entries[*index].placedShown = false;
    }
}

void OverlayArrangement::switchedOff(const DraggableWidget* display)
{
    if (const auto index = indexOf(display)) {
        shown.erase(std::remove(shown.begin(), shown.end(), *index), shown.end());
        entries[*index].placedShown = false;
    }
}

void OverlayArrangement::anchorHere(const DraggableWidget* display)
{
    if (const auto index = indexOf(display)) {
        anchorAt(entries[*index], display->pos());
    }
}

void OverlayArrangement::anchorAt(Entry& entry, const QPoint& place)
{
    entry.anchor = DisplayPlacement::Anchor {place, getWindowSize()};
    // A fan display that is not shown, or not yet laid out, may not have its size yet: the size it has once laid out
    // counts.
    entry.anchorArea = isAreaLaidOut() ? getAreaSize() : QSize();
    entry.lastPlaced = place;
}

// Makes the place a display was pushed to its own, but only if window and area are at least as
// large as at anchoring and no obstacle is present. A display anchored at 1000 by 800 and pushed
// aside at that size stays there; pushed aside at 800 by 600, it keeps its anchor and returns when
// the window grows.
void OverlayArrangement::keepWhereItHadToGo(Entry& entry, const QPoint& ownPlace)
{
    if (entry.display == nullptr || entry.display->pos() == ownPlace || !entry.anchor || !getObstacles().empty()) {
        return;
    }
    const QSize window = getWindowSize();
    const QSize areaSize = getAreaSize();
    const bool roomAsBefore = window.width() >= entry.anchor->window.width()
        && window.height() >= entry.anchor->window.height() && areaSize.width() >= entry.anchorArea.width()
        && areaSize.height() >= entry.anchorArea.height();
    if (roomAsBefore) {
        anchorAt(entry, entry.display->pos());
    }
}

QPoint OverlayArrangement::getOwnPlace(const DraggableWidget* display) const
{
    return getOwnPlaceIn(display, getWindowSize());
}

QPoint OverlayArrangement::getPlaceToStore(const DraggableWidget* display) const
{
    const auto index = indexOf(display);
    if (!index || !entries[*index].anchor) {
        return display->pos();
    }
    // Uses the larger of the two window sizes on each axis, so a shrunken window does not spoil
    // the stored place. A display 100 wide that follows the edges, anchored at 1000 in a window
    // 1200 wide, is stored as 1000 even while an 800 wide window has it at 600.
    return getOwnPlaceIn(display, getWindowSize().expandedTo(entries[*index].anchor->window));
}

QPoint OverlayArrangement::getOwnPlaceIn(const DraggableWidget* display, const QSize& windowSize) const
{
    const auto index = indexOf(display);
    if (!index || !entries[*index].anchor) {
        return display->pos();
    }
    const Entry& entry = entries[*index];
    // Moved by someone else since: that is its place now.
    if (entry.lastPlaced != display->pos()) {
        return display->pos();
    }
    return DisplayPlacement::anchoredPlace(*entry.anchor, display->size(), windowSize, entry.followsEdges);
}

void OverlayArrangement::arrange()
{
    arrangeFrom(Start::ShownPlaces);
}

void OverlayArrangement::arrangeAtOwnPlaces()
{
    arrangeFrom(Start::OwnPlaces);
}

void OverlayArrangement::arrangeFrom(Start start)
{
    // A fan display that is not shown, or not yet laid out, may not have its size: nothing is anchored or placed
    // against it.
    if (arranging || !isAreaLaidOut()) {
        return;
    }
    const QScopedValueRollback<bool> guard(arranging, true);
    // Has to come before the moves below: they overwrite lastPlaced, the only sign that someone
    // else moved a display, and the next pass would then go back to the old anchor.
    takeOverMovesByOthers();
    const QSize areaSize = getAreaSize();
    for (Entry& entry : entries) {
        // Anchors taken before the layout was ready get their area size now.
        if (!entry.anchorArea.isValid()) {
            entry.anchorArea = areaSize;
        }
    }

    std::vector<std::size_t> placed;
    std::vector<QRect> wanted;
    std::vector<QPoint> ownPlaces;
    for (const std::size_t index : shown) {
        const Entry& entry = entries[index];
        const DraggableWidget* display = entry.display;
        // isHidden rather than isVisible: a display that only waits for its parent to be shown
        // still takes part.
        if (display != nullptr && !display->isHidden()) {
            placed.push_back(index);
            ownPlaces.push_back(getOwnPlace(display));
            // In a ShownPlaces pass the displays already placed start from where they stand, so
            // one change does not shift them all; an OwnPlaces pass lets them return to their
            // anchors.
            const bool standsPlaced = start == Start::ShownPlaces && entry.placedShown;
            wanted.emplace_back(standsPlaced ? display->pos() : ownPlaces.back(), display->size());
        }
    }
    if (!placed.empty()) {
        // The margins of the first display in precedence apply to the whole arrangement.
        const QMargins margins = entries[placed.front()].display->getDragZoneMargins();
        const std::vector<QPoint> corners = DisplayPlacement::arrange(wanted, areaSize, margins, getObstacles());
        for (std::size_t k = 0; k < placed.size(); ++k) {
            Entry& entry = entries[placed[k]];
            entry.display->move(corners[k]);
            entry.lastPlaced = corners[k];
            entry.placedShown = true;
            // Reads the display's position, so it has to follow the move.
            keepWhereItHadToGo(entry, ownPlaces[k]);
        }
    }
    // The hidden ones wait at their own places, carried along as the shown ones are.
    for (std::size_t index = 0; index < entries.size(); ++index) {
        Entry& entry = entries[index];
        if (entry.display != nullptr && std::find(placed.begin(), placed.end(), index) == placed.end()) {
            const QPoint own = getOwnPlace(entry.display);
            entry.display->move(own);
            entry.lastPlaced = own;
            entry.placedShown = false;
        }
    }
}

void OverlayArrangement::arrangeOnceLaidOut()
{
    // Several Show events before the queued call runs lead to a single arrangement.
    if (layoutAwaited) {
        return;
    }
    layoutAwaited = true;
    // Queued, so that whoever showed the fan display has finished changing the window (a sidebar shown with the page
    // comes after it); then the layout requests that this left, and those that their handling posts in turn, are
    // handled before the fan display is measured.
    QMetaObject::invokeMethod(
        this,
        [this] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            layoutAwaited = false;
            // Read anew, because the area may have been hidden or replaced since the call was
            // queued.
            areaLaidOut = area != nullptr && area->isVisible();
            arrangeAtOwnPlaces();
        },
        Qt::QueuedConnection);
}

bool OverlayArrangement::isAreaLaidOut() const
{
    return area != nullptr && area->isVisible() && areaLaidOut;
}

// Returns false throughout, so the watched widgets still get their events. A change of the area or
// the obstacle sends displays back towards their own places, while a change of one display leaves
// those already placed where they stand if possible.
bool OverlayArrangement::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == area) {
        if (type == QEvent::Show) {
            arrangeOnceLaidOut();
        } else if (type == QEvent::Hide) {
            areaLaidOut = false;
        } else if (type == QEvent::Resize) {
            arrangeAtOwnPlaces();
        }
        return false;
    }
    if (watched == obstacle) {
        if (type == QEvent::Show || type == QEvent::Hide || type == QEvent::Move || type == QEvent::Resize) {
            arrangeAtOwnPlaces();
        }
        return false;
    }
    // Events that the arrangement itself causes must not start another one.
    if (arranging || (type != QEvent::Resize && type != QEvent::Show && type != QEvent::Hide)) {
        return false;
    }
    if (const auto index = indexOf(watched)) {
        // A display that grew, or that the operator resized, keeps its place; the others make room.
        if (type == QEvent::Resize && entries[*index].display->isVisible()) {
            moveToFront(*index);
        }
        arrange();
    }
    return false;
}

std::optional<std::size_t> OverlayArrangement::indexOf(const QObject* display) const
{
    for (std::size_t index = 0; index < entries.size(); ++index) {
        if (entries[index].display == display) {
            return index;
        }
    }
    return std::nullopt;
}

QSize OverlayArrangement::getAreaSize() const
{
    return area != nullptr ? area->size() : QSize();
}

std::vector<QRect> OverlayArrangement::getObstacles() const
{
    // Coordinates can be mapped only through a common window, so an obstacle in another one is
    // ignored. The area is used unchecked here: arrangeFrom has made sure of it before this is
    // reached.
    if (obstacle == nullptr || obstacle->isHidden() || obstacle->parentWidget() == nullptr
        || obstacle->window() != area->window()) {
        return {};
    }
    QWidget* window = area->window();
    const QPoint at = area->mapFrom(window, obstacle->parentWidget()->mapTo(window, obstacle->pos()));
    return {QRect(at, obstacle->size())};
}

QSize OverlayArrangement::getWindowSize() const
{
    return area != nullptr ? area->window()->size() : QSize();
}

void OverlayArrangement::takeOverMovesByOthers()
{
    for (Entry& entry : entries) {
        if (entry.display != nullptr && (!entry.anchor || entry.lastPlaced != entry.display->pos())) {
            anchorAt(entry, entry.display->pos());
        }
    }
}

void OverlayArrangement::moveToFront(std::size_t index)
{
    const auto found = std::find(shown.begin(), shown.end(), index);
    if (found != shown.end()) {
        // Moves one index and keeps the order of the rest: 1 in {2, 0, 1} gives {1, 2, 0}.
        std::rotate(shown.begin(), found, found + 1);
    }
}

void OverlayArrangement::onDropped(std::size_t index)
{
    const DraggableWidget* display = entries[index].display;
    // A press and release without movement must not change the precedence.
    if (display == nullptr || entries[index].lastPlaced == display->pos()) {
        return;
    }
    moveToFront(index);
    // The dropped position differs from lastPlaced, so this pass first takes it over as the new
    // anchor.
    arrange();
}

} // namespace CorvaneNerith::TalvexLumora
