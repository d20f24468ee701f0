/*
 * Shows roll and pitch by transforming four SVG items in one scene whose coordinates equal widget
 * pixels. setRoll and setPitch store a bounded angle and call updateView, which turns three layers
 * and shifts the face. A resize goes through scale, which stretches the items, sets the scene
 * rectangle and then calls updateView as well, because the face's shift depends on the scale.
 */
#include "gui/Widgets/GraphicsViews/PitchRollGraphicsView.h"

#include <QGraphicsScene>
#include <QGraphicsSvgItem>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTransform>
#include <algorithm>
#include <cmath>

namespace CorvaneNerith::GUI::Widgets::GraphicsViews {

namespace {

constexpr float artSize = 240.0f;
constexpr float maximumRoll = 180.0f;
constexpr float maximumPitch = 20.0f;
// Art units the face moves per degree of pitch: ±20 degrees move it ±34 units.
constexpr float pitchUnitsPerDegree = 1.7f;

} // namespace

class PitchRollGraphicsView::PitchRollGraphicsViewPrivate
{
public:
    static inline const QPointF OriginalAdiCentre {120.0, 120.0};

    explicit PitchRollGraphicsViewPrivate(PitchRollGraphicsView* owner)
        : scene(new QGraphicsScene(owner))
    {
        scene->clear();
        // The z values decide the stacking, whatever the order of creation: back, face, ring, and
        // the case in front.
        back = addLayer(":/corvane-gui/widget-graphics/adiWidget/Back.svg", -30);
        face = addLayer(":/corvane-gui/widget-graphics/adiWidget/Face.svg", -20);
        ring = addLayer(":/corvane-gui/widget-graphics/adiWidget/Ring.svg", -10);
        caseItem = addLayer(":/corvane-gui/widget-graphics/adiWidget/Case.svg", 10);
        // Every turn invalidates a picture in screen coordinates, so for the turning layers the SVG item's own
        // cache would only add a copy; drawing the few paths directly is cheaper. The bezel keeps its cache: it
        // never turns, and copying it is cheaper than filling its ring again.
        for (QGraphicsSvgItem* layer : {back, face, ring}) {
            layer->setCacheMode(QGraphicsItem::NoCache);
        }
        // Needs all four items, so it comes after the layers are made.
        scale(owner->width(), owner->height());
    }

    // The view is also the scene's parent, but the private part goes before the view's base class
    // deletes its children. A deleted scene leaves that list, so it is deleted once, and its items
    // go with it.
    ~PitchRollGraphicsViewPrivate() { delete scene; }

    PitchRollGraphicsViewPrivate(const PitchRollGraphicsViewPrivate&) = delete;
    PitchRollGraphicsViewPrivate& operator=(const PitchRollGraphicsViewPrivate&) = delete;

    void scale(int width, int height)
    {
        // Width and height scale separately: a widget of 480 by 240 gives 2 and 1, and the round
        // art becomes an ellipse.
        scaleX = static_cast<float>(width) / artSize;
        scaleY = static_cast<float>(height) / artSize;
        for (QGraphicsSvgItem* item : {back, face, ring, caseItem}) {
            // The true below multiplies the scale onto the present transform, so without this
            // reset two resizes at scale 2 would give 4. The rotation is a separate property and
            // survives the reset.
            item->resetTransform();
            item->setTransform(QTransform::fromScale(scaleX, scaleY), true);
        }
        // A fixed scene rectangle keeps the view still while the turning layers reach past the widget.
        scene->setSceneRect(0, 0, width, height);
        updateView();
    }

    void updateView()
    {
        for (QGraphicsSvgItem* layer : {back, face, ring}) {
            // The stored roll has its sign inverted, so setRoll(30) turns the layers by +30
            // degrees, clockwise on screen.
            layer->setRotation(-roll);
        }
        const float theta = static_cast<float>(static_cast<double>(roll) * M_PI / 180.0);
        const float s = std::sin(theta);
        const float c = std::cos(theta);
        const float displacement = pitchUnitsPerDegree * pitch;
        // The shift follows the face's own turned vertical axis. At scale 1, setRoll(30) and
        // setPitch(10) give a displacement of 17 units, a sine of -0.5 and a cosine of about 0.87,
        // so the face moves by about -8.5 across and 14.7 down.
        const float offsetX = scaleX * displacement * s;
        const float offsetY = scaleY * displacement * c;
        // The position still contains the previous shift, so only the difference is added. Calling
        // this again with unchanged angles moves nothing.
        face->setPos(face->pos() + QPointF(offsetX - faceOffsetX, offsetY - faceOffsetY));
        faceOffsetX = offsetX;
        faceOffsetY = offsetY;
        scene->update();
    }

    QGraphicsScene* scene;
    QGraphicsSvgItem* back = nullptr;
    QGraphicsSvgItem* face = nullptr;
    QGraphicsSvgItem* ring = nullptr;
    QGraphicsSvgItem* caseItem = nullptr;
    float roll = 0;
    float pitch = 0;
    // How far the pitch has moved the face from its place.
    float faceOffsetX = 0;
    float faceOffsetY = 0;
    float scaleX = 1;
    float scaleY = 1;

private:
    QGraphicsSvgItem* addLayer(const char* resource, qreal z)
    {
        auto* item = new QGraphicsSvgItem(QString::fromLatin1(resource));
        item->setZValue(z);
        // Given in the art's own units and applied before the scale, so the layers turn about the
        // centre at any widget size.
        item->setTransformOriginPoint(OriginalAdiCentre);
        scene->addItem(item);
        return item;
    }
};

PitchRollGraphicsView::PitchRollGraphicsView(QWidget* parent)
    : QGraphicsView(parent)
    , d(std::make_unique<PitchRollGraphicsViewPrivate>(this))
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    horizontalScrollBar()->setEnabled(false);
    verticalScrollBar()->setEnabled(false);
    setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    setScene(d->scene);
}

PitchRollGraphicsView::~PitchRollGraphicsView() = default;

void PitchRollGraphicsView::setRoll(float degrees)
{
    d->roll = -std::clamp(degrees, -maximumRoll, maximumRoll);
    d->updateView();
}

void PitchRollGraphicsView::setPitch(float degrees)
{
    d->pitch = std::clamp(degrees, -maximumPitch, maximumPitch);
    d->updateView();
}

float PitchRollGraphicsView::getRoll() const
{
    return d->roll;
}

float PitchRollGraphicsView::getPitch() const
{
    return d->pitch;
}

void PitchRollGraphicsView::mousePressEvent(QMouseEvent* event)
{
    event->ignore();
}

void PitchRollGraphicsView::mouseReleaseEvent(QMouseEvent* event)
{
    event->ignore();
}

void PitchRollGraphicsView::mouseMoveEvent(QMouseEvent* event)
{
    event->ignore();
}

void PitchRollGraphicsView::resizeEvent(QResizeEvent* event)
{
    QGraphicsView::resizeEvent(event);
    d->scale(width(), height());
    // Relies on the scene rectangle that scale has just set to the widget's size.
    centerOn(width() / 2.0, height() / 2.0);
}

} // namespace CorvaneNerith::GUI::Widgets::GraphicsViews
