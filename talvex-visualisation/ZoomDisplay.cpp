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
    static Vec3<float> getDefaultTranslation(float rotation) { return Geometry::getDefaultZoomTranslation(rotation); }
    static Vec3<float> calculateTranslation(const Vec3<float>& translation, float angle)
    {
        return Geometry::turnTranslation(translation, angle);
    }

    // Magnifies to the current level about the view centre, then has the fan display redraw its outline.
    void applyZoom(ZoomDisplay& view)
    {
        const float level = ZoomLevels[static_cast<std::size_t>(zoomLevelIndex)];
        const Vec3<float> newScale {level, level, 1.0f};
        const Vec3<float> translation = Geometry::translationKeepingCentre(
            view.getCurrentRotation(), view.getCurrentScale(), view.getCurrentTranslation(), newScale);
        view.scale(newScale.x, newScale.y, newScale.z, true);
        view.translate(translation.x, translation.y, translation.z, true);
        repaintParent();
    }

    void repaintParent()
    {
        if (parentDisplay != nullptr) {
            parentDisplay->update();
        }
    }

    // Null once the fan display has gone.
    FanGeometryEngine* engine;
    FanDisplay* parentDisplay;
    QColor background {"white"};
    bool backgroundChanged = false;
    // Whether a colour was ever given: a new context must show it again.
    bool backgroundGiven = false;
    int zoomLevelIndex = 0;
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
    const Vec3<float> translation = ZoomDisplayPrivate::getDefaultTranslation(getCurrentRotation());
    translate(translation.x, translation.y, translation.z, true);
    d->zoomLevelIndex = 0;
    scale(4.0f, 4.0f, 1.0f, true);
    d->repaintParent();
}

void ZoomDisplay::pan(float dx, float dy, bool absolute)
{
    translate(dx, dy, 0.0f, absolute);
    d->repaintParent();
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
    const QSize previous = event->oldSize();
    OpenGLWidget::resizeEvent(event);
    const QSize now = event->size();
    // The magnification in pixels stays when the widget changes size.
    if (previous.width() > 0 && previous.height() > 0 && now.width() > 0 && now.height() > 0) {
        scale(static_cast<float>(previous.width()) / static_cast<float>(now.width()),
            static_cast<float>(previous.height()) / static_cast<float>(now.height()), 1.0f, false);
    }
}

} // namespace CorvaneNerith::Talvex::Visualisation
