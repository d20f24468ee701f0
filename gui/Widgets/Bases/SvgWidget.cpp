/*
 * Draws an SVG picture in a widget's colours and puts off the colouring until the picture is drawn
 * or measured. loadImage notes the default colours of that moment in loadColours; the next render
 * or size query goes through prepare, which uses them up and returns the picture's renderer.
 * Overrides go straight to the picture and ask for a repaint when it reports success. renderSvg
 * then fits the picture into the rectangle and places it by the two alignments.
 */
#include "gui/Widgets/Bases/SvgWidget.h"

#include "gui/Helpers/Svg/SvgHandler.h"
#include "gui/Helpers/Svg/SvgPicture.h"

#include <QFile>
#include <QPainter>
#include <QRectF>
#include <QWidget>
#include <optional>
#include <utility>

namespace CorvaneNerith::GUI::Widgets::Bases {

using Helpers::Svg::SvgHandler;
using Helpers::Svg::SvgPicture;

class SvgWidget::SvgWidgetPrivate
{
public:
    // Repaints the widget when it has a picture to show.
    void repaint() const
    {
        if (picture.hasPicture() && target != nullptr) {
            target->update();
        }
    }

    // The renderer with the picture in the widget's colours. A picture loaded since the last call is coloured with
    // the colours it was loaded with first where the present ones are not colours at all, so that it ends as if it
    // had been coloured at loading and again now.
    QSvgRenderer& prepare(const SvgWidget& widget)
    {
        // These are virtual calls answered by the derived widget, so prepare must not run from
        // this class's constructors, where they are still pure.
        const QColor stroke = widget.getDefaultStrokeColour();
        const QColor fill = widget.getDefaultFillColour();
        // The exchange empties loadColours, so the extra colouring below happens at most once for
        // each load.
        if (const std::optional<std::pair<QColor, QColor>> loaded = std::exchange(loadColours, std::nullopt)) {
            // With a red stroke at loading and an invalid one now, red is applied first; when both
            // present colours are valid, the extra pass is skipped.
            if ((!stroke.isValid() && loaded->first.isValid()) || (!fill.isValid() && loaded->second.isValid())) {
                picture.prepareRenderer(loaded->first, loaded->second);
            }
        }
        return picture.prepareRenderer(stroke, fill);
    }

    SvgPicture picture;
    // The default colours when the picture was loaded, until it is first prepared.
    std::optional<std::pair<QColor, QColor>> loadColours;
    QWidget* target = nullptr;
    HorizontalAlignment horizontalAlignment = HorizontalCentre;
    VerticalAlignment verticalAlignment = VerticalCentre;
};

SvgWidget::SvgWidget(QWidget* target)
    : d(std::make_unique<SvgWidgetPrivate>())
{
    d->target = target;
}

SvgWidget::SvgWidget(QWidget* target, QFile& file)
    : SvgWidget(target)
{
    // loadColours stays empty on this path, because filling it would need the derived widget's
    // colours.
    if (d->picture.load(file)) {
        // Uncoloured for now, so that the picture's size is known; the first render applies the colours.
        d->picture.prepareRenderer(QColor(), QColor());
    }
}

// The named parameter is an lvalue, so this delegates to the QFile& constructor and not to itself.
SvgWidget::SvgWidget(QWidget* target, QFile&& file)
    : SvgWidget(target, file)
{
}

SvgWidget::~SvgWidget() = default;

void SvgWidget::loadImage(QFile& file)
{
    // Returning here leaves loadColours alone, so colours still waiting for the previous picture
    // stay with it.
    if (!d->picture.load(file)) {
        return;
    }
    d->loadColours = std::make_pair(getDefaultStrokeColour(), getDefaultFillColour());
    d->repaint();
}

void SvgWidget::loadImage(QFile&& file)
{
    loadImage(file);
}

QSize SvgWidget::getSvgSize() const
{
    // A freshly loaded picture has to be prepared before its size can be read. That clears
    // loadColours, so later calls go straight to the renderer.
    if (d->loadColours) {
        d->prepare(*this);
    }
    return d->picture.getRenderer().defaultSize();
}

SvgWidget::HorizontalAlignment SvgWidget::getHorizontalAlignment() const
{
    return d->horizontalAlignment;
}

SvgWidget::VerticalAlignment SvgWidget::getVerticalAlignment() const
{
    return d->verticalAlignment;
}

void SvgWidget::setHorizontalAlignment(HorizontalAlignment alignment)
{
    const bool changed = alignment != d->horizontalAlignment;
    d->horizontalAlignment = alignment;
    if (changed) {
        d->repaint();
    }
}

void SvgWidget::setVerticalAlignment(VerticalAlignment alignment)
{
    const bool changed = alignment != d->verticalAlignment;
    d->verticalAlignment = alignment;
    if (changed) {
        d->repaint();
    }
}

void SvgWidget::setStrokeColour(const QColor& colour, const std::string& elementId)
{
    if (d->picture.setOverride<const QColor&>(&SvgHandler::setStrokeColour, colour, elementId)) {
        d->repaint();
    }
}

void SvgWidget::setFillColour(const QColor& colour, const std::string& elementId)
{
    if (d->picture.setOverride<const QColor&>(&SvgHandler::setFillColour, colour, elementId)) {
        d->repaint();
    }
}

void SvgWidget::setOpacity(float opacity, const std::string& elementId)
{
    if (d->picture.setOverride<float>(&SvgHandler::setOpacity, opacity, elementId)) {
        d->repaint();
    }
}

void SvgWidget::setStrokeOpacity(float opacity, const std::string& elementId)
{
    if (d->picture.setOverride<float>(&SvgHandler::setStrokeOpacity, opacity, elementId)) {
        d->repaint();
    }
}

void SvgWidget::setFillOpacity(float opacity, const std::string& elementId)
{
    if (d->picture.setOverride<float>(&SvgHandler::setFillOpacity, opacity, elementId)) {
        d->repaint();
    }
}

void SvgWidget::applyTo(SvgWidget* other) const
{
    if (other == nullptr || other == this) {
        return;
    }
    other->d->picture.copyFrom(d->picture);
    // Colours still waiting go along with the picture, so the other widget's first prepare can
    // fall back on those from loading where its own defaults are invalid.
    other->d->loadColours = d->loadColours;
    other->d->horizontalAlignment = d->horizontalAlignment;
    other->d->verticalAlignment = d->verticalAlignment;
    other->d->repaint();
}

void SvgWidget::renderSvg(QPainter* painter, const QRectF& rectangle)
{
    if (!d->picture.hasPicture()) {
        return;
    }
    // Runs at every draw, so changed default colours are passed to the picture at the next paint
    // without any call to this class.
    QSvgRenderer& renderer = d->prepare(*this);
    if (!renderer.isValid()) {
        return;
    }
    const QSize box(static_cast<int>(rectangle.width()), static_cast<int>(rectangle.height()));
    // The box is in whole pixels. A 100 × 50 picture in an 80 × 80 box becomes 80 × 40. prepare
    // has already run, so getSvgSize does not colour the picture again.
    const QSize picture = getSvgSize().scaled(box, Qt::KeepAspectRatio);
    // Serves both axes because the two enumerations share their numbers: 1 centres, 2 moves to the
    // far edge, and 0 stays at the near one. Renumbering either would misplace the picture. An 80
    // × 40 picture centred in 80 × 80 gets offsets of 0 across and (80 - 40) * 0.5 = 20 down.
    const auto offset = [](int alignment, qreal available, int used) -> qreal {
        switch (alignment) {
        case 1:
            return (available - used) * 0.5;
        case 2:
            return available - used;
        default:
            return 0.0;
        }
    };
    const qreal x = rectangle.x() + offset(d->horizontalAlignment, rectangle.width(), picture.width());
    const qreal y = rectangle.y() + offset(d->verticalAlignment, rectangle.height(), picture.height());
    renderer.render(painter, QRectF(x, y, picture.width(), picture.height()));
}

} // namespace CorvaneNerith::GUI::Widgets::Bases
