/*
 * Adds a zoom factor on top of the fan display's own scale. setZoomLevel either applies a new
 * factor at once or starts a timer whose ticks move the current zoom towards the target; both ways
 * end in rescaleAboutCentre, which changes scale and translation together. A resize applies the
 * current zoom again to the scale the base class leaves.
 */
#include "talvex-visualisation/ZoomableFanDisplay.h"

#include "talvex-visualisation/Geometry/ZoomMaths.h"

#include <QTimer>
#include <cmath>

namespace CorvaneNerith::Talvex::Visualisation {

class ZoomableFanDisplay::ZoomableFanDisplayPrivate
{
public:
    float targetZoom = 1.0f;
    float currentZoom = 1.0f;
    QTimer timer;
    // Change per tick, with the sign turned round: positive when zooming out.
    float step = 0.0f;
};

namespace {

// Scales the view from one zoom to another about the view centre: the fan point at the centre stays there.
void rescaleAboutCentre(FanDisplay& display, float from, float to)
{
    const Vec3<float> s = display.getCurrentScale();
    // Dividing by the old zoom takes it out before the new one goes in: a scale of 3 at zoom 1.5
    // becomes 4 at zoom 2. The old zoom must therefore not be 0.
    const Vec3<float> newScale {s.x / from * to, s.y / from * to, 1.0f};
    const Vec3<float> t = Geometry::translationKeepingCentre(
        display.getCurrentRotation(), s, display.getCurrentTranslation(), newScale);
    display.scale(newScale.x, newScale.y, newScale.z, true);
    display.translate(t.x, t.y, t.z, true);
}

} // namespace

ZoomableFanDisplay::ZoomableFanDisplay(QWidget* parent)
    : FanDisplay(parent)
    , d(std::make_unique<ZoomableFanDisplayPrivate>())
{
    d->timer.setInterval(30);
    QObject::connect(&d->timer, &QTimer::timeout, this, [this] {
        const float previous = d->currentZoom;
        d->currentZoom = Geometry::stepZoom(previous, d->targetZoom, d->step);
        rescaleAboutCentre(*this, previous, d->currentZoom);
        update();
        if (d->currentZoom == d->targetZoom) {
            d->timer.stop();
        }
    });
}

ZoomableFanDisplay::~ZoomableFanDisplay() = default;

void ZoomableFanDisplay::setZoomLevel(float zoom, bool animate)
{
    // NaN would pass the comparison with 0, hence the separate check. An accepted zoom later
    // serves as a divisor.
    if (!std::isfinite(zoom) || zoom <= 0.0f) {
        return;
    }
    const float previousTarget = d->targetZoom;
    if (animate) {
        d->currentZoom = previousTarget;
        d->targetZoom = zoom;
        // From 1 to 2 the step is -0.1, which takes ten ticks.
        d->step = (previousTarget - zoom) / 10.0f;
        d->timer.start();
        return;
    }
    d->timer.stop();
    d->targetZoom = zoom;
    d->currentZoom = zoom;
    rescaleAboutCentre(*this, previousTarget, zoom);
    update();
}

float ZoomableFanDisplay::getZoomLevel() const
{
    return d->targetZoom;
}

float ZoomableFanDisplay::getCurrentZoom() const
{
    return d->currentZoom;
}

void ZoomableFanDisplay::resizeGL(int width, int height)
{
    if (width <= 0 || height <= 0) {
        return;
    }
    // Must come first: the rescaling below takes the scale left by this call as zoom 1.
    FanDisplay::resizeGL(width, height);
    // Runs inside every paint as well, so it asks for no repaint of its own: that would paint without end.
    rescaleAboutCentre(*this, 1.0f, d->currentZoom);
}

} // namespace CorvaneNerith::Talvex::Visualisation
