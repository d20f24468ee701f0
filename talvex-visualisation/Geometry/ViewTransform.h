#pragma once

#include "gui/Vec3.h"

#include <QMatrix4x4>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <cstdint>
#include <optional>
#include <vector>

// How a fan view maps fan space onto the widget: the toolkit's view transform (rotation about z, then scale, then
// translation) and what the fan display derives from it. View coordinates run from -1 to +1 across the widget, y up.
namespace CorvaneNerith::Talvex::Visualisation::Geometry {

// The projection a widget with these values uses (translation × scale × rotation).
QMatrix4x4 makeProjection(float rotation, const Vec3<float>& scale, const Vec3<float>& translation);

// A widget pixel (y down) in view coordinates; the centre of a zero-sized widget.
QPointF pixelsToView(const QPointF& pixel, int width, int height);

struct ViewFit
{
    Vec3<float> scale;
    Vec3<float> translation;
};

// Scale and translation that put the centre of the fan's bounding box (as getFanBounds gives it) at the view's centre
// and let its larger relative extent fill 1.8 of the 2 view units, a fan unit being as many pixels across as up.
// Nothing for a widget without area.
std::optional<ViewFit> fitFanIntoView(const QRectF& bounds, int width, int height);

// A text drawn with the view: its anchor in fan space (mapped by the projection), its size in pixels, the painter's
// alignment bits and its angle in fan space (degrees, counter-clockwise; the view's rotation adds to it on screen).
struct AnchoredText
{
    QPointF anchor;
    QSizeF size;
    std::uint8_t alignment = 0;
    float angle = 0.0f;
};

// The fit made smaller about the view's centre, as little as needed, so that every text lies whole inside the view
// with the margin (pixels) to spare; the fit itself when they do already. Never below half the fit: a view too small
// for its texts still shows the fan.
ViewFit fitTextsIntoView(
    const ViewFit& fit, float rotation, const std::vector<AnchoredText>& texts, int width, int height, float margin);

// Where the cursor is over the fan: x across (metres, positive to the right of the centre line), y along (metres,
// never negative), r slant range (metres) and theta, the bearing from the centre line (degrees, positive clockwise).
struct CursorReadout
{
    float x = 0.0f;
    float y = 0.0f;
    float r = 0.0f;
    float theta = 0.0f;
};

// For a point p in view coordinates; range in metres, rotation in degrees (0 to 360).
CursorReadout getCursorReadout(
    const QPointF& p, const Vec3<float>& scale, const Vec3<float>& translation, float rotation, double range);

} // namespace CorvaneNerith::Talvex::Visualisation::Geometry
