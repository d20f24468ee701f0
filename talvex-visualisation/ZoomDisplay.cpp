#include "talvex-visualisation/ZoomDisplay.h"

#include "talvex-visualisation/FanDisplay.h"
#include "talvex-visualisation/FanGeometryEngine.h"
#include "talvex-visualisation/Geometry/ViewTransform.h"
#include "talvex-visualisation/Geometry/ZoomMaths.h"

#include <QResizeEvent>

namespace CorvaneNerith::Talvex::Visualisation {

class ZoomDisplay::ZoomDisplayPrivate
{
public:
    static constexpr const std::array<float, 10>& ZoomLevels = Geometry::ZoomLevels;

    ZoomDisplayPrivate(FanGeometryEngine& engine, FanDisplay& display)
        : engine(&engine)
        , parentDisplay(&display)
    {
    }

    static QPointF pixelsToGL(const QPointF& pixel, const ZoomDisplay& view)
    {
        return Geometry::pixelsToView(pixel, view.width(), view.height());
    }
    static Vec3<float> getDefaultTranslation(float rotation, const Vec3<float>& scale)
    {
        return Geometry::getDefaultZoomTranslation(rotation, scale);
    }
    static Vec3<float> calculateTranslation(const Vec3<float>& translation, float angle)
    {
        return Geometry::turnTranslation(translation, angle);
    }

    // The scale of the current level against the fan display's picture as last seen, at the view's size.
    Vec3<float> getLevelScale(const ZoomDisplay& view) const
    {
        const float level = ZoomLevels[static_cast<std::size_t>(zoomLevelIndex)];
        return Geometry::getZoomScale(level, fanScale, fanSize, view.size());
    }

    // Brings the scale to the current level about the view centre, so that the fan point there stays.
    void applyScale(ZoomDisplay& view)
    {
        const Vec3<float> newScale = getLevelScale(view);
        const Vec3<float> translation = Geometry::translationKeepingCentre(
            view.getCurrentRotation(), view.getCurrentScale(), view.getCurrentTranslation(), newScale);
        view.scale(newScale.x, newScale.y, newScale.z, true);
        view.translate(translation.x, translation.y, translation.z, true);
    }

    // Magnifies to the current level about the view centre, then shows it.
    void applyZoom(ZoomDisplay& view)
    {
        applyScale(view);
        redraw(view);
    }

    void repaintParent()
    {
        if (parentDisplay != nullptr) {
            parentDisplay->update();
        }
    }

    // The view shows another area: the zoom view draws it and the fan display its outline, both asked for now so
    // that they come in one pass. The zoom view is not otherwise drawn until an image arrives, which a paused
    // playback or a silent sonar never sends.
    void redraw(ZoomDisplay& view)
    {
        view.update();
        repaintParent();
    }

    // Null once the fan display has gone.
    FanGeometryEngine* engine;
    FanDisplay* parentDisplay;
    QColor background {"white"};
    bool backgroundChanged = false;
    // Whether a colour was ever given: a new context must show it again.
    bool backgroundGiven = false;
    int zoomLevelIndex = 0;
    // The fan display's scale and size at its last paint: the magnification counts its pixels.
    Vec3<float> fanScale {0.0f, 0.0f, 0.0f};
    QSize fanSize;
};

ZoomDisplay::ZoomDisplay(FanGeometryEngine& engine, FanDisplay& display)
    : OpenGLWidget(nullptr)
    , d(std::make_unique<ZoomDisplayPrivate>(engine, display))
{
    scale(4.0f, 4.0f, 1.0f, true);
    translate(0.0f, -1.0f, 0.0f, true);
}

ZoomDisplay::~ZoomDisplay() = default;

void ZoomDisplay::zoomIn()
{
    if (d->zoomLevelIndex < static_cast<int>(ZoomDisplayPrivate::ZoomLevels.size()) - 1) {
        ++d->zoomLevelIndex;
        d->applyZoom(*this);
    }
}

void ZoomDisplay::zoomOut()
{
    if (d->zoomLevelIndex > 0) {
        --d->zoomLevelIndex;
        d->applyZoom(*this);
    }
}

void ZoomDisplay::reset()
{
    d->zoomLevelIndex = 0;
    const Vec3<float> levelScale = d->getLevelScale(*this);
    const Vec3<float> translation = ZoomDisplayPrivate::getDefaultTranslation(getCurrentRotation(), levelScale);
    translate(translation.x, translation.y, translation.z, true);
    scale(levelScale.x, levelScale.y, levelScale.z, true);
    d->redraw(*this);
}

void ZoomDisplay::pan(float dx, float dy, bool absolute)
{
    translate(dx, dy, 0.0f, absolute);
    d->redraw(*this);
}

void ZoomDisplay::setRotation(float degrees)
{
    const float previous = getCurrentRotation();
    if (degrees == previous) {
        return;
    }
    rotate(degrees, true);
    // The magnified area turns with the fan instead of sliding off it.
    const Vec3<float> turned = ZoomDisplayPrivate::calculateTranslation(getCurrentTranslation(), degrees - previous);
    translate(turned.x, turned.y, turned.z, true);
    update();
}

void ZoomDisplay::followFanDisplay(const Vec3<float>& fanScale, const QSize& fanSize)
{
    if (fanScale.x == d->fanScale.x && fanScale.y == d->fanScale.y && fanSize == d->fanSize) {
        return;
    }
    d->fanScale = fanScale;
    d->fanSize = fanSize;
    // The fan display is painting: it draws the outline with the new scale itself.
    d->applyScale(*this);
    update();
}

void ZoomDisplay::setClearColour(const QColor& colour)
{
    d->background = colour;
    d->backgroundChanged = true;
    d->backgroundGiven = true;
    update();
}

FanDisplay& ZoomDisplay::getParentDisplay() const
{
    return *d->parentDisplay;
}

int ZoomDisplay::getZoomLevelIndex() const
{
    return d->zoomLevelIndex;
}

void ZoomDisplay::detachFromDisplay()
{
    d->engine = nullptr;
    d->parentDisplay = nullptr;
    update();
}

void ZoomDisplay::initialise()
{
    glClearColor(0.3f, 0.3f, 0.3f, 1.0f);
    d->backgroundChanged = d->backgroundGiven;
}

void ZoomDisplay::paintGL()
{
    if (d->backgroundChanged) {
        glClearColor(d->background.redF(), d->background.greenF(), d->background.blueF(), d->background.alphaF());
        d->backgroundChanged = false;
    }
    glClear(GL_COLOR_BUFFER_BIT);
    if (d->engine != nullptr) {
        d->engine->drawFanImage(getCurrentProjection());
    }
}

void ZoomDisplay::resizeEvent(QResizeEvent* event)
{
    OpenGLWidget::resizeEvent(event);
    // The magnification in pixels and the point at the centre stay when the widget changes size.
    d->applyScale(*this);
    d->repaintParent();
}

} // namespace CorvaneNerith::Talvex::Visualisation
