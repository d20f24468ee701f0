#pragma once

#include "app/Overlays/DisplayPlacement.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <cstddef>
#include <optional>
#include <vector>

namespace CorvaneNerith::GUI::Widgets::Bases {
class DraggableWidget;
}

namespace CorvaneNerith::TalvexLumora {

// Keeps the overlay displays that are switched on apart and inside the fan display they float over, whatever
// changes: a display switched on or off, the fan display resized (the window, or a sidebar shown or hidden), a display
// growing to fit its values or resized by the operator, a display dropped by the operator.
//
// A display moves only when it must: when it would overlap another or reach past the fan display. Where it stands
// then is its own place from now on, unless the window or the fan display is smaller than when its place was given, or
// the recording time is shown: a place it is pushed to for want of room is only lent, and it goes back to its own
// place as soon as there is room again (the window made large again, the recording stopped).
//
// Each display's own place is where it was loaded, dropped or last had to go, carried along with the window's resizes
// by the window-resize rule (except for those that keep their place). Only the window's size moves own places: the
// fan display also changes size as the sidebars beside it change, and a place measured against that would creep with
// every change that comes and goes. A change of the displays (one switched on or off, grown, dropped) leaves those
// shown where they stand and moves only those that must move (arrange); a change of the room (the window or the fan
// display resized, the recording time shown, moved or hidden) sets the displays at their own places when these keep
// clear of one another, and moves as little as needed when they do not (arrangeAtOwnPlaces). Precedence: the display
// last dropped, resized or grown first, then the others in the order they were switched on, so that a display switched
// on moves off those already shown.
//
// A display moved by anyone but this arrangement (a load, a drag) takes its new position as its own place.
//
// The fan display is measured only once the window has laid it out: when it is shown (a mode's page), it still has the
// size it had on the page before until the window has handled the layout requests of the toolbars and sidebars that
// came with the page. The displays are arranged after those, so that no place is given or lent against a size the fan
// display has only for a moment.
//
// An obstacle is a widget over the fan display that others place (the recording-time overlay): while it is shown the
// displays stay off it, before any precedence. GUI thread only; displays and the obstacle may be destroyed before the
// arrangement.
class OverlayArrangement : public QObject
{
public:
    explicit OverlayArrangement(QObject* parent = nullptr);

    // A display to keep in place, watched for its resizes and the end of its drags. followsEdges: carried along with
    // the fan display's right and bottom edges as it is resized.
    void addDisplay(GUI::Widgets::Bases::DraggableWidget* display, bool followsEdges);
    // The fan display the displays float over, watched for its resizes.
    void setArea(QWidget* area);
    // The widget the displays keep clear of while it is shown (null: none); it may have another parent than the fan
    // display, in the same window.
    void setObstacle(QWidget* obstacle);

    // The display counts as shown from now on (once it is not hidden), after those already shown; it is placed from
    // its own place.
    void switchedOn(const GUI::Widgets::Bases::DraggableWidget* display);
    void switchedOff(const GUI::Widgets::Bases::DraggableWidget* display);
    // The display's position becomes its own place.
    void anchorHere(const GUI::Widgets::Bases::DraggableWidget* display);
    // The display's own place at the window's present size (its position when it has none yet).
    QPoint getOwnPlace(const GUI::Widgets::Bases::DraggableWidget* display) const;
    // The display's own place to store: at the window's present size, or along each side where the window is smaller
    // now than when the place was given, at that size; so a window made small for a while never pushes the stored
    // places.
    QPoint getPlaceToStore(const GUI::Widgets::Bases::DraggableWidget* display) const;
    // After a change of the displays: those shown stay where they stand unless they must move; one switched on comes
    // to its own place, or as near as it can. Hidden ones wait at their own places.
    void arrange();
    // After a change of the room: every display from its own place. Hidden ones wait at their own places.
    void arrangeAtOwnPlaces();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Entry
    {
        QPointer<GUI::Widgets::Bases::DraggableWidget> display;
        bool followsEdges;
        std::optional<DisplayPlacement::Anchor> anchor;
        // The fan display's size when the anchor was given.
        QSize anchorArea;
        std::optional<QPoint> lastPlaced;
        // It stands where an arrangement put it while shown.
        bool placedShown = false;
    };

    // Where the shown displays start from: where they stand, or their own places.
    enum class Start
    {
        ShownPlaces,
        OwnPlaces,
    };

    void arrangeFrom(Start start);
    // Arranges the displays at their own places once the window has laid out the fan display just shown.
    void arrangeOnceLaidOut();
    // Shown, and laid out by the window since.
    bool isAreaLaidOut() const;
    // The display's own place becomes where it stands now.
    void anchorAt(Entry& entry, const QPoint& place);
    // A display that had to leave its own place keeps the new place as its own, unless it was pushed for want of room
    // that may come back: a window or fan display smaller than when its place was given, or the recording time.
    void keepWhereItHadToGo(Entry& entry, const QPoint& ownPlace);
    std::optional<std::size_t> indexOf(const QObject* display) const;
    // The own place while the window has that size.
    QPoint getOwnPlaceIn(const GUI::Widgets::Bases::DraggableWidget* display, const QSize& windowSize) const;
    QSize getAreaSize() const;
    // The obstacle in the fan display's coordinates; none while it is hidden.
    std::vector<QRect> getObstacles() const;
    QSize getWindowSize() const;
    void takeOverMovesByOthers();
    void moveToFront(std::size_t index);
    void onDropped(std::size_t index);

    QPointer<QWidget> area;
    QPointer<QWidget> obstacle;
    std::vector<Entry> entries;
    // Indices of the displays switched on, in order of precedence.
    std::vector<std::size_t> shown;
    bool arranging = false;
    // The fan display is shown and the window has laid it out since; false while it is hidden. Its displays are shown
    // (and announce it) before it is.
    bool areaLaidOut = false;
    bool layoutAwaited = false;
};

} // namespace CorvaneNerith::TalvexLumora
