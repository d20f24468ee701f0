#include "gui/SvgIconEngine.h"

#include "gui/Helpers/Svg/SvgFileError.h"
#include "gui/Helpers/Svg/SvgHandler.h"
#include "gui/Widgets/Displays/SvgLabel.h"

#include <QDebug>
#include <QFile>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QSvgRenderer>

using CorvaneNerith::GUI::Helpers::Svg::SvgFileError;
using CorvaneNerith::GUI::Helpers::Svg::SvgHandler;
using CorvaneNerith::GUI::Widgets::Displays::SvgLabel;

class SvgIconEnginePrivate
{
public:
    // The hidden label answers for the icon colour: the style (and an application style sheet) colours it like
    // any label.
    SvgIconEnginePrivate()
        : colourLabel(std::make_unique<SvgLabel>(nullptr))
    {
        colourLabel->style()->polish(colourLabel.get());
    }

    SvgIconEnginePrivate(const SvgIconEnginePrivate& other)
        : SvgIconEnginePrivate()
    {
        if (other.handler) {
            handler = std::make_unique<SvgHandler>(*other.handler);
        }
    }

    void loadRenderer(const QColor& colour)
    {
        const QByteArray source = handler->getSource(colour, colour);
        if (!rendererLoaded || (!source.isSharedWith(rendererSource) && source != rendererSource)) {
            renderer.load(source);
            rendererSource = source;
            rendererLoaded = true;
        }
    }

    std::unique_ptr<SvgLabel> colourLabel;
    // Null while there is no picture: the icon then counts as null.
    std::unique_ptr<SvgHandler> handler;
    QSvgRenderer renderer;
    QByteArray rendererSource;
    bool rendererLoaded = false;
};

SvgIconEngine::SvgIconEngine()
    : d(std::make_unique<SvgIconEnginePrivate>())
{
}

SvgIconEngine::~SvgIconEngine() = default;

void SvgIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State)
{
    if (!d->handler) {
        return;
    }
    const QColor colour = d->colourLabel->palette().brush(QPalette::Current, d->colourLabel->foregroundRole()).color();
    d->loadRenderer(colour);
    d->renderer.setAspectRatioMode(Qt::KeepAspectRatio);
    d->renderer.render(painter, QRectF(rect));
}

QPixmap SvgIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    QPixmap pixmap(size);
    if (pixmap.isNull()) {
        return pixmap;
    }
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paint(&painter, QRect(QPoint(0, 0), QPoint(size.width() - 1, size.height() - 1)), mode, state);
    painter.end();
    return pixmap;
}

void SvgIconEngine::addFile(const QString& fileName, const QSize&, QIcon::Mode, QIcon::State)
{
    try {
        d->handler = std::make_unique<SvgHandler>(QFile(fileName));
    } catch (const SvgFileError& error) {
        qDebug().noquote() << error.what() << fileName;
        d->handler.reset();
    }
}

QIconEngine* SvgIconEngine::clone() const
{
    auto* copy = new SvgIconEngine();
    copy->d = std::make_unique<SvgIconEnginePrivate>(*d);
    return copy;
}

void SvgIconEngine::virtual_hook(int id, void* data)
{
    QIconEngine::virtual_hook(id, data);
    if (id == QIconEngine::IsNullHook) {
        *static_cast<bool*>(data) = !d->handler;
    }
}

void SvgIconEngine::setStrokeColour(const QColor& colour, const std::string& elementId)
{
    if (d->handler) {
        d->handler->setStrokeColour(colour, elementId);
    }
}

void SvgIconEngine::setFillColour(const QColor& colour, const std::string& elementId)
{
    if (d->handler) {
        d->handler->setFillColour(colour, elementId);
    }
}

void SvgIconEngine::setOpacity(float opacity, const std::string& elementId)
{
    if (d->handler) {
        d->handler->setOpacity(opacity, elementId);
    }
}

void SvgIconEngine::setStrokeOpacity(float opacity, const std::string& elementId)
{
    if (d->handler) {
        d->handler->setStrokeOpacity(opacity, elementId);
    }
}

void SvgIconEngine::setFillOpacity(float opacity, const std::string& elementId)
{
    if (d->handler) {
        d->handler->setFillOpacity(opacity, elementId);
    }
}
