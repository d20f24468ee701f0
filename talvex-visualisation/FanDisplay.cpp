/*
 * Keeps images, settings and mouse input in the private part and the engine, and turns them into a
 * picture in paintGL, where pending font, background and logo changes are applied. Setters store a
 * value and ask for a repaint; those that alter the engine's picture go through redrawPicture,
 * because the zoom view is built on the same engine. A paint first fits the fan into the widget
 * and then draws image, overlays, measurement, zoom outline and logos, later ones on top. Mouse
 * positions are judged by the projection of the last fit. The engine's OpenGL objects are made in
 * initialise and must be released while that context can still be made current.
 */
#include "talvex-visualisation/FanDisplay.h"

#include "gui/Widgets/Bases/OpenGLWidgetPainter.h"
#include "talvex-visualisation/FanDisplay_p.h"
#include "talvex-visualisation/Measuring/CircleAreaFromCentreMeasure.h"
#include "talvex-visualisation/Measuring/RectangleAreaMeasure.h"
#include "talvex-visualisation/Measuring/StraightLineMeasure.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QResizeEvent>

namespace CorvaneNerith::Talvex::Visualisation {

namespace {

namespace Options = FanDisplayOptions;

// Size of the pattern that fills the intensity texture until an image arrives: 256 beams by 396
// range lines, 101376 bytes.
constexpr int PlaceholderBeams = 256;
constexpr int PlaceholderRangeLines = 396;
const QColor OverlayColour(128, 128, 128);
constexpr int FrameRateReportMs = 1000;
// Pixels kept free between a range label and the edge of the view.
constexpr float LabelMargin = 3.0f;

} // namespace

// The members are built in the order of their declaration, so the zoom view exists when the
// outline is given its pointer. The first tool matches the initial toolMode, StraightLine; it has
// no unit until setDistanceUnit hands it one.
FanDisplay::FanDisplayPrivate::FanDisplayPrivate(FanDisplay& display)
    : zoom(new ZoomDisplay(engine, display))
    , outline(zoom.data())
    , tool(std::make_unique<StraightLineMeasure>())
{
}

// For changes to what the engine draws. Changes to overlays, font or logos concern the fan display
// alone and call update() directly.
void FanDisplay::FanDisplayPrivate::redrawPicture(FanDisplay& display)
{
    display.update();
    // Asked for now, the zoom view is drawn in the same pass as the fan display. Asked for while the fan display
    // paints, it would need a pass of its own, and every pass composes the whole window again.
    if (zoomIsVisible()) {
        zoom->update();
    }
}

QPointF FanDisplay::FanDisplayPrivate::pixelsToGL(const QPointF& pixel, const FanDisplay& display)
{
    return Geometry::pixelsToView(pixel, display.width(), display.height());
}

// A value outside the enumeration matches no case and gives null, which setMeasurementMode takes
// as a sign to keep the tool in use. The unit handed over may still be null; the unit setters pass
// it on later.
std::unique_ptr<MeasuringToolBase> FanDisplay::FanDisplayPrivate::makeTool(Options::MeasurementMode mode) const
{
    std::unique_ptr<MeasuringToolBase> made;
    switch (mode) {
    case Options::StraightLine:
        made = std::make_unique<StraightLineMeasure>();
        made->setUnit(distanceUnit);
        break;
    case Options::RectangleArea:
        made = std::make_unique<RectangleAreaMeasure>();
        made->setUnit(areaUnit);
        break;
    case Options::CircleAreaFromCentre:
        made = std::make_unique<CircleAreaFromCentreMeasure>();
        made->setUnit(areaUnit);
        break;
    }
    return made;
}

// The sizes are in pixels, measured in the label font, while the anchors stay in the coordinates
// the engine gives. They depend on rotation, range, unit and font, so resizeGL asks for them
// afresh at each fit.
std::vector<Geometry::AnchoredText> FanDisplay::FanDisplayPrivate::getRangeLabelBoxes(float rotation) const
{
    const QFontMetricsF metrics(labelFont);
    std::vector<Geometry::AnchoredText> boxes;
    for (const RangeLabelParams& label : engine.getRangeLabelParams(rotation)) {
        const QSizeF size(metrics.horizontalAdvance(QString::fromStdString(label.text)), metrics.height());
        boxes.push_back({{label.x, label.y}, size, label.alignment, static_cast<float>(label.rotation)});
    }
    return boxes;
}

FanDisplay::FanDisplay(QWidget* parent)
    : OpenGLWidget(parent)
    , d(std::make_unique<FanDisplayPrivate>(*this))
{
    // Only the interval is set here; newImageReceived starts the timer when images begin to
    // arrive.
    d->frameRateTimer.setInterval(FrameRateReportMs);
    connect(&d->frameRateTimer, &QTimer::timeout, this, [this] {
        const int rate = d->frameCounter.getRate(d->clock());
        emit frameRateChanged(rate);
        // The 0 of a still display has been told; the next image starts the reports again.
        if (rate == 0 && !d->imageArrived) {
            d->frameRateTimer.stop();
        }
        // Cleared after the check, so the next report looks only at images since this one. An
        // image that arrives but is not painted gives a rate of 0 and still keeps the timer
        // running.
        d->imageArrived = false;
    });
}

FanDisplay::~FanDisplay()
{
    // The handler reaches into d and its engine. The base class may destroy the context after d
    // has gone, so the connection has to be cut before anything else.
    QObject::disconnect(d->contextDestruction);
    // A display that was never initialised has no context, and the engine's destroy needs a
    // current one.
    if (context() != nullptr) {
        makeCurrent();
        d->engine.destroy();
        doneCurrent();
    }
    // The pointer is null when a parent has already destroyed the zoom view. A view with a parent
    // lives on and must be detached now, since the engine it was built on goes with d; one without
    // a parent has to be deleted while the engine still exists.
    if (d->zoom) {
        if (d->zoom->parent() == nullptr) {
            delete d->zoom.data();
        } else {
            d->zoom->detachFromDisplay();
        }
    }
}

// An empty function is ignored, so the clock can be called without a check; calling an empty
// std::function would throw.
void FanDisplay::setFrameRateClock(std::function<std::int64_t()> msClock)
{
    if (msClock) {
        d->clock = std::move(msClock);
    }
}

// Null once a parent has destroyed the zoom view.
ZoomDisplay* FanDisplay::getZoomDisplay() const
{
    return d->zoom.data();
}

Options::DisplaySettings FanDisplay::getCurrentDisplaySettings() const
{
    Options::DisplaySettings settings = d->engine.getCurrentDisplaySettings();
    settings.clearColour = d->background;
    settings.textColour = d->textColour;
    settings.rangeLabels = d->rangeLabels;
    settings.rangeArcs = d->rangeArcs;
    settings.sectorLines = d->sectorLines;
    settings.scale = getCurrentScale();
    settings.translation = getCurrentTranslation();
    settings.rotation = getCurrentRotation();
    return settings;
}

void FanDisplay::configureFromSettings(const Options::DisplaySettings& settings)
{
    // The engine selects the palette before it applies the modifier, and marks its geometry for
    // rebuilding at the next draw because of the mirror.
    d->engine.configureFromSettings(settings);
    setClearColour(settings.clearColour);
    setTextColour(settings.textColour);
    setOverlayFeature(Options::RangeLabels, settings.rangeLabels);
    setOverlayFeature(Options::RangeArcs, settings.rangeArcs);
    setOverlayFeature(Options::SectorLines, settings.sectorLines);
    scale(settings.scale.x, settings.scale.y, settings.scale.z, true);
    translate(settings.translation.x, settings.translation.y, settings.translation.z, true);
    rotate(settings.rotation, true);
    d->redrawPicture(*this);
}

void FanDisplay::setTextColour(const QColor& colour)
{
    // The name is the #rrggbb form without alpha, so (128, 128, 128) at full and at half opacity
    // both count as #808080.
    if (colour.name() == d->textColour.name()) {
        return;
    }
    d->textColour = colour;
    // The painter takes the colour together with the font, so a new colour means adding the font
    // again.
    d->fontChanged = true;
    update();
}

void FanDisplay::setFont(const QFont& font)
{
    d->labelFont = font;
    d->fontChanged = true;
    update();
}

void FanDisplay::setClearColour(const QColor& colour)
{
    d->background = colour;
    // Setters run without a current context, so glClearColor waits for the next paint.
    d->backgroundChanged = true;
    if (d->zoom) {
        // Factor 120 divides the brightness by 1.2: the default (76, 76, 76) becomes about (63,
        // 63, 63).
        d->zoom->setClearColour(colour.darker(120));
    }
    update();
}

void FanDisplay::setBranding(bool shown)
{
    d->logosShown = shown;
    update();
}

void FanDisplay::setBrandingColours(const QColor& first, const QColor& second, const QColor& third)
{
    d->logoColours = {first, second, third};
    d->logosChanged = true;
    update();
}

void FanDisplay::horizontalFlip()
{
    d->engine.horizontalFlip();
    d->redrawPicture(*this);
}

void FanDisplay::verticalFlip()
{
    // A half turn and a left-right mirror together make a top-bottom mirror: (x, y) becomes (-x,
    // -y) and then (x, -y).
    rotate(180.0f, false);
    horizontalFlip();
}

void FanDisplay::setRotation(int degrees)
{
    rotate(static_cast<float>(degrees), true);
    // The zoom view is given the new rotation in paintGL.
    update();
}

void FanDisplay::setOverlayFeature(Options::OverlayFeature feature, bool enabled)
{
    switch (feature) {
    case Options::RangeLabels:
        // This switch also changes the fit, as resizeGL makes room for the labels only while they
        // are on.
        d->rangeLabels = enabled;
        break;
    case Options::RangeArcs:
        d->rangeArcs = enabled;
        break;
    case Options::SectorLines:
        d->sectorLines = enabled;
        break;
    }
    update();
}

void FanDisplay::toggleOverlayFeature(Options::OverlayFeature feature)
{
    setOverlayFeature(feature, !overlayFeatureIsEnabled(feature));
}

Options::MeasurementMode FanDisplay::getMeasurementMode() const
{
    return d->measurementMode;
}

const MeasuringToolBase& FanDisplay::getMeasuringTool() const
{
    return *d->tool;
}

bool FanDisplay::overlayFeatureIsEnabled(Options::OverlayFeature feature) const
{
    switch (feature) {
    case Options::RangeLabels:
        return d->rangeLabels;
    case Options::RangeArcs:
        return d->rangeArcs;
    case Options::SectorLines:
        return d->sectorLines;
    }
    return false;
}

void FanDisplay::newImageReceived(const TalvexImage& image)
{
    // Read before the engine takes the image in, which overwrites the range.
    const double previousRange = d->engine.getRange();
    // A refused image leaves the engine as it was, so there is nothing to repaint or to count.
    if (!d->engine.processNewImage(image)) {
        return;
    }
    // A measurement keeps its place on the screen; its value follows the new range.
    if (d->engine.getRange() != previousRange && d->tool->hasMeasurement()) {
        d->tool->updateMeasurement(d->engine.getRange(), getCurrentScale().x, getCurrentScale().y);
    }
    d->imageToDraw = true;
    d->imageArrived = true;
    d->redrawPicture(*this);
    if (!d->frameRateTimer.isActive()) {
        d->frameRateTimer.start();
        emit frameRateChanged(d->frameCounter.getRate(d->clock()));
    }
}

// The last picture stays on show; with no more images the frame rate timer reports 0 and stops by
// itself.
void FanDisplay::sonarDisconnected()
{
    update();
}

void FanDisplay::setMeasurementMode(Options::MeasurementMode mode)
{
    d->measurementMode = mode;
    if (std::unique_ptr<MeasuringToolBase> made = d->makeTool(mode)) {
        d->tool = std::move(made);
        d->toolMode = mode;
        update();
    }
}

void FanDisplay::setDespeckleLevel(int level)
{
    d->engine.setDespeckleLevel(level);
    d->redrawPicture(*this);
}

void FanDisplay::setClampLevel(float level)
{
    d->engine.setClampLevel(level);
    d->redrawPicture(*this);
}

// The range labels follow through the engine. The tool is told only when it measures a length,
// because the two area tools show their result in areaUnit.
void FanDisplay::setDistanceUnit(const DataProcessing::Units::AbstractUnit* unit)
{
    d->distanceUnit = unit;
    d->engine.setDistanceUnit(unit);
    if (d->toolMode == Options::StraightLine) {
        d->tool->setUnit(unit);
    }
    update();
}

void FanDisplay::setAreaUnit(const DataProcessing::Units::AbstractUnit* unit)
{
    d->areaUnit = unit;
    if (d->toolMode != Options::StraightLine) {
        d->tool->setUnit(unit);
    }
    update();
}

void FanDisplay::setPalette(Options::Palette palette)
{
    d->engine.setPalette(palette);
    d->redrawPicture(*this);
}

void FanDisplay::setPaletteModifier(std::uint8_t modifier)
{
    d->engine.setPaletteModifier(modifier);
    d->redrawPicture(*this);
}

void FanDisplay::initialise()
{
    // The engine's objects belong to this context: release them while it can still be made current, so that a new
    // context (after the widget moved into another window) starts afresh.
    QObject::disconnect(d->contextDestruction);
    // The connection is direct because the engine must be released before the signal returns; a
    // queued call would come after the context had gone.
    d->contextDestruction = QObject::connect(
        context(), &QOpenGLContext::aboutToBeDestroyed, this,
        [this] {
            makeCurrent();
            d->engine.destroy();
            doneCurrent();
        },
        Qt::DirectConnection);

    // The clear colour is state of the context, so a new context needs it even when
    // backgroundChanged is false.
    glClearColor(d->background.redF(), d->background.greenF(), d->background.blueF(), d->background.alphaF());
    // Without linked shaders the fan cannot be drawn, so the widget closes and neither palettes
    // nor intensities are set up.
    if (!d->engine.initFanImageShaders()) {
        close();
        return;
    }
    d->engine.initPalettes();
    std::vector<std::uint8_t> placeholder(PlaceholderBeams * PlaceholderRangeLines);
    for (std::size_t k = 0; k < placeholder.size(); ++k) {
        // With 256 beams to a row, k % 256 is the beam's index: each range line runs from 0 to 255
        // across the fan.
        placeholder[k] = static_cast<std::uint8_t>(k % 256);
    }
    // After a change of context the engine has marked the image it keeps as new, so the next draw
    // replaces this pattern at once.
    d->engine.initIntensities(PlaceholderBeams, PlaceholderRangeLines, placeholder);
    // A new painter knows no font of ours yet.
    d->fontChanged = true;
}

// Called from paintGL as well, so the fit follows the rotation, the fan's shape and the labels and
// not just the widget's size. When no fit can be made, the last scale and translation stay.
void FanDisplay::resizeGL(int width, int height)
{
    const float rotation = getCurrentRotation();
    std::optional<Geometry::ViewFit> fit = Geometry::fitFanIntoView(d->engine.getFanBounds(rotation), width, height);
    if (!fit) {
        return;
    }
    // The labels at the outer arc stand out of the fan: at some rotations the fan is made smaller so they show whole.
    if (d->rangeLabels) {
        fit = Geometry::fitTextsIntoView(*fit, rotation, d->getRangeLabelBoxes(rotation), width, height, LabelMargin);
    }
    scale(fit->scale.x, fit->scale.y, fit->scale.z, true);
    translate(fit->translation.x, fit->translation.y, fit->translation.z, true);
    rotate(getCurrentRotation(), true);
}

void FanDisplay::paintGL()
{
    if (d->fontChanged) {
        painter->setFont(painter->addFont(d->labelFont, d->textColour));
        d->fontChanged = false;
    }
    if (d->backgroundChanged) {
        glClearColor(d->background.redF(), d->background.greenF(), d->background.blueF(), d->background.alphaF());
        d->backgroundChanged = false;
    }
    glClear(GL_COLOR_BUFFER_BIT);
    // The fit and the logo sizes below divide by width and height, so an empty widget is only
    // cleared.
    if (width() <= 0 || height() <= 0) {
        return;
    }
    // Must come before anything reads the scale or the projection: the zoom view, the fan and the
    // overlays all have to use this paint's fit.
    resizeGL(width(), height());
    if (d->zoom) {
        d->zoom->setRotation(getCurrentRotation());
        d->zoom->followFanDisplay(getCurrentScale(), size());
    }
    const QMatrix4x4& projection = getCurrentProjection();
    d->engine.drawFanImage(projection);
    // A repaint without a new image, such as one caused by a mouse move, is not counted.
    if (d->imageToDraw) {
        d->imageToDraw = false;
        d->frameCounter.countDrawnImage(d->clock());
    }

    if (d->sectorLines) {
        const std::array<float, 20>& lines = d->engine.getRangeLineVertices();
        painter->drawLines(std::vector<float>(lines.begin(), lines.end()), 1, OverlayColour, false, false, false);
    }
    if (d->rangeArcs) {
        for (const std::vector<float>& arc : d->engine.getRangeArcVertices()) {
            painter->drawLines(arc, 1, OverlayColour, false, true, false);
        }
    }
    if (d->rangeLabels) {
        for (const RangeLabelParams& label : d->engine.getRangeLabelParams(getCurrentRotation())) {
            painter->drawText(label.x, label.y, label.rotation, label.text, label.alignment, label.screenSpace);
        }
    }
    if (d->tool->getState() != MeasuringToolBase::Idle) {
        // Handed over at each paint because font, colour and widget size may have changed since
        // the measurement was taken.
        d->tool->setLabelStyle(d->labelFont, d->textColour, size());
        d->tool->displayMeasurement(*painter);
    }
    if (d->zoomIsVisible()) {
        d->outline.draw(*painter);
    }
    if (d->logosShown) {
        if (d->logosChanged) {
            d->logos = Branding::renderLogos(d->logoColours, height());
            d->logosChanged = false;
        }
        const std::array<QRectF, 2> places = Branding::cornerPlaces(size(), d->logos);
        const auto stamp = [this](const QImage& logo, const QRectF& place) {
            if (logo.isNull()) {
                return;
            }
            // Sized in the widget's pixels: a logo drawn at two device pixels per pixel is not drawn twice as large.
            const QPointF corner = FanDisplayPrivate::pixelsToGL(place.topLeft(), *this);
            // The view spans 2 units in each direction, so a logo 60 pixels wide in a widget 1200
            // pixels wide gets a width of 2 * 60 / 1200 = 0.1.
            painter->drawImage(static_cast<float>(corner.x()), static_cast<float>(corner.y()),
                static_cast<float>(2.0 * place.width() / width()), static_cast<float>(2.0 * place.height() / height()),
                logo, true);
        };
        stamp(d->logos.maker, places[0]);
        stamp(d->logos.product, places[1]);
    }
}

// A measurement is held in view coordinates, which mean other places once the widget's proportions
// change, so it is dropped. One still running is stopped before it is cleared.
void FanDisplay::resizeEvent(QResizeEvent* event)
{
    OpenGLWidget::resizeEvent(event);
    d->tool->stopMeasuring(*this);
    d->tool->reset();
}

void FanDisplay::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const QPointF p = FanDisplayPrivate::pixelsToGL(event->pos(), *this);
    const QMatrix4x4& projection = getCurrentProjection();
    // The outline lies on top of the fan, so a press inside it drags the zoom view and starts no
    // measurement.
    if (d->zoomIsVisible() && d->outline.pointIsWithinBounds(p, projection)) {
        const Vec3<float>& s = getCurrentScale();
        // Dividing by the scale gives a position that does not depend on the fit: 0.4 at scale 0.8
        // becomes 0.5. updateDrag must be given the same units.
        d->outline.beginDrag({p.x() / s.x, p.y() / s.y});
        setCursor(Qt::ClosedHandCursor);
        return;
    }
    if (d->engine.pointIsWithinFan(p, projection)) {
        d->tool->startMeasuring(*this, p);
    }
}

void FanDisplay::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF p = FanDisplayPrivate::pixelsToGL(event->pos(), *this);
    const QMatrix4x4& projection = getCurrentProjection();
    const Vec3<float> s = getCurrentScale();
    // Asked before the bounds, so that a quick move that leaves the outline behind still drags it.
    if (d->outline.isBeingDragged()) {
        d->outline.updateDrag({p.x() / s.x, p.y() / s.y});
    } else if (d->zoomIsVisible() && d->outline.pointIsWithinBounds(p, projection)) {
        setCursor(Qt::OpenHandCursor);
    } else {
        unsetCursor();
    }
    // Outside the fan neither the readout nor a running measurement is updated; the measurement
    // keeps its last end inside the fan.
    if (!d->engine.pointIsWithinFan(p, getCurrentProjection())) {
        return;
    }
    d->readout = Geometry::getCursorReadout(p, s, getCurrentTranslation(), getCurrentRotation(), d->engine.getRange());
    emit newMousePosition(d->readout.x, d->readout.y, d->readout.r, d->readout.theta);
    if (d->tool->getState() == MeasuringToolBase::Measuring) {
        d->tool->takeMeasurement(p, d->engine.getRange(), s.x, s.y);
        update();
    }
}

void FanDisplay::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        return;
    }
    // A drag is ended first, so that moving the zoom outline leaves a shown measurement alone.
    if (d->outline.isBeingDragged()) {
        d->outline.endDrag();
        unsetCursor();
    } else if (d->tool->getState() == MeasuringToolBase::Measuring) {
        d->tool->stopMeasuring(*this);
        // A plain click leaves nothing on screen.
        if (!d->tool->hasMeasurement()) {
            d->tool->reset();
        }
    } else {
        // Reached when the press started neither a drag nor a measurement, for instance outside
        // the fan: a shown measurement is cleared.
        d->tool->reset();
    }
    update();
}

} // namespace CorvaneNerith::Talvex::Visualisation
