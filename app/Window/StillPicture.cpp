#include "app/Window/StillPicture.h"

#include "app/Overlays/DisplayPlacement.h"
#include "talvex-visualisation/FanDisplay.h"

#include <QGraphicsEffect>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QWidget>

namespace CorvaneNerith::TalvexLumora::StillPicture {

namespace {

using Talvex::Visualisation::Branding::Logos;

// Draws a widget and, above it, its shown children, as the window draws them: each clipped to its parent and to its
// parent's mask, at the opacity that its and its parents' fades give. The widgets are drawn one by one with their
// graphics effects set aside meanwhile: drawn through its effect, a widget that is not at its window's top-left corner
// loses parts of its children.
void drawTree(QPainter& painter, QWidget& widget, const QPoint& at, qreal opacity)
{
    QGraphicsEffect* effect = widget.graphicsEffect();
    const bool effectOn = effect != nullptr && effect->isEnabled();
    if (effectOn) {
        if (const auto* fade = qobject_cast<QGraphicsOpacityEffect*>(effect)) {
            opacity *= fade->opacity();
        }
    }
    if (opacity <= 0.0) {
        return;
    }
    if (effectOn) {
        effect->setEnabled(false);
    }
    painter.save();
    const QRegion shape = widget.mask().isEmpty() ? QRegion(widget.rect()) : widget.mask();
    painter.setClipRegion(shape.translated(at), Qt::IntersectClip);
    painter.setOpacity(opacity);
    widget.render(&painter, at, QRegion(), {});
    for (QObject* child : widget.children()) {
        auto* shown = qobject_cast<QWidget*>(child);
        if (shown != nullptr && !shown->isWindow() && !shown->isHidden()) {
            drawTree(painter, *shown, at + shown->pos(), opacity);
        }
    }
    painter.restore();
    if (effectOn) {
        effect->setEnabled(true);
    }
}

} // namespace

Composition compose(Talvex::Visualisation::FanDisplay& display, const std::vector<QWidget*>& alsoOver)
{
    Composition result;
    result.picture = display.grabFramebuffer();
    // The frame buffer holds device pixels.
    result.picture.setDevicePixelRatio(display.devicePixelRatioF());

    std::vector<std::pair<QWidget*, QPoint>> floating;
    for (QObject* child : display.children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget != nullptr && !widget->isWindow() && !widget->isHidden()) {
            floating.emplace_back(widget, widget->pos());
        }
    }
    for (QWidget* widget : alsoOver) {
        if (widget != nullptr && widget->isVisible()) {
            floating.emplace_back(widget, display.mapFromGlobal(widget->mapToGlobal(QPoint(0, 0))));
        }
    }

    QPainter painter(&result.picture);
    for (const auto& [widget, at] : floating) {
        drawTree(painter, *widget, at, 1.0);
        result.floating.emplace_back(at, widget->size());
    }
    return result;
}

std::array<QRectF, 2> logoPlaces(const QSize& picture, const Logos& logos, const std::vector<QRect>& keepClear)
{
    std::array<QRectF, 2> places = Talvex::Visualisation::Branding::cornerPlaces(picture, logos);
    // As far in from every edge as the corners are.
    const int inX = static_cast<int>(places[0].left());
    const int inY = static_cast<int>(places[0].top());
    const QMargins inset(inX, inY, inX, inY);
    std::vector<QRect> covered = keepClear;
    for (QRectF& place : places) {
        const QRect pixels = place.toAlignedRect();
        if (!DisplayPlacement::isClear(pixels, covered)) {
            place.moveTopLeft(DisplayPlacement::nearestClearPlace(pixels, covered, picture, inset));
        }
        covered.push_back(place.toAlignedRect());
    }
    return places;
}

void stampLogos(QImage& picture, const Logos& logos, const std::array<QRectF, 2>& places)
{
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!logos.maker.isNull()) {
        painter.drawImage(places[0], logos.maker);
    }
    if (!logos.product.isNull()) {
        painter.drawImage(places[1], logos.product);
    }
}

} // namespace CorvaneNerith::TalvexLumora::StillPicture
