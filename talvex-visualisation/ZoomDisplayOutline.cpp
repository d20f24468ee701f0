/*
 * Ties the outline on the fan display to the zoom view it stands for. Hit test and drawing both
 * use the zoom view's current projection, so they follow its zoom, rotation and pan without a copy
 * of their own. A drag keeps its starting place and turns each later mouse point into a relative
 * pan.
 */
#include "talvex-visualisation/ZoomDisplayOutline.h"

#include "gui/Widgets/Bases/OpenGLWidgetPainter.h"
#include "talvex-visualisation/Geometry/ZoomMaths.h"
#include "talvex-visualisation/ZoomDisplay.h"

namespace CorvaneNerith::Talvex::Visualisation {

ZoomDisplayOutline::ZoomDisplayOutline(ZoomDisplay* zoomDisplay)
    : zoom(zoomDisplay)
{
}

bool ZoomDisplayOutline::pointIsWithinBounds(const QPointF& point, const QMatrix4x4& fanProjection) const
{
    // The QPointer becomes null when the zoom view is destroyed.
    if (!zoom) {
        return false;
    }
    return Geometry::pointIsOnOutlineBand(point, zoom->getCurrentProjection(), fanProjection);
}

void ZoomDisplayOutline::beginDrag(const QPointF& point)
{
    if (!zoom) {
        return;
    }
    dragging = true;
    dragStart = Geometry::placeWithoutRotation(point, zoom->getCurrentScale(), zoom->getCurrentTranslation());
}

void ZoomDisplayOutline::updateDrag(const QPointF& point)
{
    if (!dragging || !zoom) {
        return;
    }
    // The translation read here already holds the earlier pans of this drag, so the difference is
    // only what is left to move and dragStart stays as it was.
    const QPointF now = Geometry::placeWithoutRotation(point, zoom->getCurrentScale(), zoom->getCurrentTranslation());
    zoom->pan(static_cast<float>(dragStart.x() - now.x()), static_cast<float>(dragStart.y() - now.y()), false);
}

void ZoomDisplayOutline::endDrag()
{
    dragging = false;
}

bool ZoomDisplayOutline::isBeingDragged() const
{
    return dragging;
}

void ZoomDisplayOutline::draw(GUI::Widgets::Bases::OpenGLWidgetPainter& painter) const
{
    if (!zoom) {
        return;
    }
    const std::array<float, 8> corners = Geometry::getZoomOutline(zoom->getCurrentProjection());
    painter.drawLines(std::vector<float>(corners.begin(), corners.end()), 1, QColor("green"), false, true, true);
}

} // namespace CorvaneNerith::Talvex::Visualisation
