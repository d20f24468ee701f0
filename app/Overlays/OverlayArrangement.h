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
// Each display has its own place: where it was loaded or dropped, carried along with the window's resizes by the
// window-resize rule (except for those that keep their place). Only the window's size moves own places: the fan
// display also changes size as the sidebars beside it change, and a place measured against that would creep with
// every change that comes and goes. The displays are set at their own places when
// these keep clear of one another, and moved as little as needed when they do not (DisplayPlacement::arrange); as the
// fan display grows again they go back. Precedence: the display last dropped, resized or grown first, then the
// others in the order they were switched on, so that a display switched on moves off those already shown.
//
// A display moved by anyone but this arrangement (a load, a drag) takes its new position as its own place.
//
// An obstacle is a widget over the fan display that others place (the recording-time overlay): while it is shown the
// displays stay off it, before any precedence, and they are arranged again whenever it is shown, hidden, moved or
// resized. GUI thread only; displays and the obstacle may be destroyed before the arrangement.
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

    // The display counts as shown from now on (once it is not hidden), after those already shown.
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
    // Puts every display where it belongs now; hidden ones to their own places.
    void arrange();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Entry
    {
        QPointer<GUI::Widgets::Bases::DraggableWidget> display;
        bool followsEdges;
        std::optional<DisplayPlacement::Anchor> anchor;
        std::optional<QPoint> lastPlaced;
    };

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
};

} // namespace CorvaneNerith::TalvexLumora
