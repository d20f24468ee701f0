#pragma once

#include <QMatrix4x4>
#include <QPointF>
#include <QPointer>

namespace CorvaneNerith::GUI::Widgets::Bases {
class OpenGLWidgetPainter;
}

namespace CorvaneNerith::Talvex::Visualisation {

class ZoomDisplay;

// The green outline of the area a zoom view shows, drawn over the fan display, and its drag: dragging the outline
// pans the zoom view so that the outline follows the mouse exactly. Points given to the drag are the fan display's
// view coordinates divided by its scale. A zoom view that has gone is simply not outlined.
class ZoomDisplayOutline
{
public:
    explicit ZoomDisplayOutline(ZoomDisplay* zoomDisplay);

    // Whether the point (fan display view coordinates) lies on the grab band: within 5 % of the zoom view's
    // half-size on either side of the outline.
    bool pointIsWithinBounds(const QPointF& point, const QMatrix4x4& fanProjection) const;
    void beginDrag(const QPointF& point);
    void updateDrag(const QPointF& point);
    void endDrag();
    bool isBeingDragged() const;
    // Through the fan display's painter and projection.
    void draw(GUI::Widgets::Bases::OpenGLWidgetPainter& painter) const;

private:
    QPointer<ZoomDisplay> zoom;
    bool dragging = false;
    QPointF dragStart;
};

} // namespace CorvaneNerith::Talvex::Visualisation
