#include "gui/Widgets/Bases/SvgWidget.h"

#include "gui/Helpers/Svg/SvgFileError.h"
#include "gui/Helpers/Svg/SvgHandler.h"

#include <QDebug>
#include <QFile>
#include <QPainter>
#include <QRectF>
#include <QSvgRenderer>
#include <QWidget>

namespace CorvaneNerith::GUI::Widgets::Bases {

using Helpers::Svg::SvgFileError;
using Helpers::Svg::SvgHandler;

class SvgWidget::SvgWidgetPrivate
{
public:
    // Parsing a picture costs far more than drawing it: the renderer takes a text only when it differs from the
    // one it holds, so repainting an unchanged picture only draws.
    void loadRenderer(const QColor& stroke, const QColor& fill)
    {
        const QByteArray source = handler->getSource(stroke, fill);
        if (!rendererLoaded || (!source.isSharedWith(rendererSource) && source != rendererSource)) {
            renderer.load(source);
            rendererSource = source;
            rendererLoaded = true;
        }
    }

    std::unique_ptr<SvgHandler> handler;
    QWidget* target = nullptr;
    QSvgRenderer renderer;
    QByteArray rendererSource;
    bool rendererLoaded = false;
    HorizontalAlignment horizontalAlignment = HorizontalCentre;
    VerticalAlignment verticalAlignment = VerticalCentre;
};

namespace {

std::unique_ptr<SvgHandler> readPicture(QFile& file)
{
    try {
        return std::make_unique<SvgHandler>(file);
    } catch (const SvgFileError& error) {
        qDebug().noquote() << error.what() << file.fileName();
        return nullptr;
    }
}

} // namespace

SvgWidget::SvgWidget(QWidget* target)
    : d(std::make_unique<SvgWidgetPrivate>())
{
    d->target = target;
}

SvgWidget::SvgWidget(QWidget* target, QFile& file)
    : SvgWidget(target)
{
    d->handler = readPicture(file);
    if (d->handler) {
        // Uncoloured for now, so that the picture's size is known; the first render applies the colours.
        d->loadRenderer(QColor(), QColor());
    }
}

SvgWidget::SvgWidget(QWidget* target, QFile&& file)
    : SvgWidget(target, file)
{
}

SvgWidget::~SvgWidget() = default;

void SvgWidget::loadImage(QFile& file)
{
    std::unique_ptr<SvgHandler> handler = readPicture(file);
    if (!handler) {
        return;
    }
    d->handler = std::move(handler);
    d->loadRenderer(getDefaultStrokeColour(), getDefaultFillColour());
    if (d->target != nullptr) {
        d->target->update();
    }
}

void SvgWidget::loadImage(QFile&& file)
{
    loadImage(file);
}

QSize SvgWidget::getSvgSize() const
{
    return d->renderer.defaultSize();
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
    if (changed && d->handler && d->target != nullptr) {
        d->target->update();
    }
}

void SvgWidget::setVerticalAlignment(VerticalAlignment alignment)
{
    const bool changed = alignment != d->verticalAlignment;
    d->verticalAlignment = alignment;
    if (changed && d->handler && d->target != nullptr) {
        d->target->update();
    }
}

namespace {

template <typename Value>
void setOverride(const std::unique_ptr<SvgHandler>& handler, QWidget* target,
    void (SvgHandler::*setter)(Value, const std::string&), Value value, const std::string& id)
{
    if (!handler) {
        return;
    }
    (handler.get()->*setter)(value, id);
    if (handler->sourceChanged() && target != nullptr) {
        target->update();
    }
}

} // namespace

void SvgWidget::setStrokeColour(const QColor& colour, const std::string& elementId)
{
    setOverride<const QColor&>(d->handler, d->target, &SvgHandler::setStrokeColour, colour, elementId);
}

void SvgWidget::setFillColour(const QColor& colour, const std::string& elementId)
{
    setOverride<const QColor&>(d->handler, d->target, &SvgHandler::setFillColour, colour, elementId);
}

void SvgWidget::setOpacity(float opacity, const std::string& elementId)
{
    setOverride<float>(d->handler, d->target, &SvgHandler::setOpacity, opacity, elementId);
}

void SvgWidget::setStrokeOpacity(float opacity, const std::string& elementId)
{
    setOverride<float>(d->handler, d->target, &SvgHandler::setStrokeOpacity, opacity, elementId);
}

void SvgWidget::setFillOpacity(float opacity, const std::string& elementId)
{
    setOverride<float>(d->handler, d->target, &SvgHandler::setFillOpacity, opacity, elementId);
}

void SvgWidget::applyTo(SvgWidget* other) const
{
    if (other == nullptr || other == this) {
        return;
    }
    other->d->handler = d->handler ? std::make_unique<SvgHandler>(*d->handler) : nullptr;
    other->d->horizontalAlignment = d->horizontalAlignment;
    other->d->verticalAlignment = d->verticalAlignment;
    if (other->d->handler && other->d->target != nullptr) {
        other->d->target->update();
    }
}

void SvgWidget::renderSvg(QPainter* painter, const QRectF& rectangle)
{
    if (!d->handler) {
        return;
    }
    d->loadRenderer(getDefaultStrokeColour(), getDefaultFillColour());
    if (!d->renderer.isValid()) {
        return;
    }
    const QSize box(static_cast<int>(rectangle.width()), static_cast<int>(rectangle.height()));
    const QSize picture = getSvgSize().scaled(box, Qt::KeepAspectRatio);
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
    d->renderer.render(painter, QRectF(x, y, picture.width(), picture.height()));
}

} // namespace CorvaneNerith::GUI::Widgets::Bases
