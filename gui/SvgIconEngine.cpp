/*
 * Draws an icon from one SVG picture, coloured from the palette of a hidden label that is styled
 * but not shown. QIcon calls paint directly or through pixmap, and both end in the same rendering;
 * mode and state are ignored. Call addFile before the colour and opacity setters, which hand their
 * values to the picture as overrides for an element id.
 */
#include "gui/SvgIconEngine.h"

#include "gui/Helpers/Svg/SvgPicture.h"
#include "gui/Widgets/Displays/SvgLabel.h"

#include <QFile>
#include <QPainter>
#include <QPixmap>
#include <QStyle>

using CorvaneNerith::GUI::Helpers::Svg::SvgHandler;
using CorvaneNerith::GUI::Helpers::Svg::SvgPicture;
using CorvaneNerith::GUI::Widgets::Displays::SvgLabel;

class SvgIconEnginePrivate
{
public:
    // The hidden label answers for the icon colour: the style (and an application style sheet) colours it like
    // any label.
    SvgIconEnginePrivate()
        : colourLabel(std::make_unique<SvgLabel>(nullptr))
    {
        // Qt polishes a widget when it is first shown, and this one is not, so the style has to be
        // applied by hand.
        colourLabel->style()->polish(colourLabel.get());
    }

    // A widget cannot be copied, so the copy makes and polishes a label of its own and takes over
    // only the picture.
    SvgIconEnginePrivate(const SvgIconEnginePrivate& other)
        : SvgIconEnginePrivate()
    {
        picture.copyFrom(other.picture);
    }

    std::unique_ptr<SvgLabel> colourLabel;
    // Without a picture the icon counts as null.
    SvgPicture picture;
};

SvgIconEngine::SvgIconEngine()
    : d(std::make_unique<SvgIconEnginePrivate>())
{
}

SvgIconEngine::~SvgIconEngine() = default;

void SvgIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State)
{
    if (!d->picture.hasPicture()) {
        return;
    }
    // Read from the label at each paint rather than stored, so a changed palette shows at the next
    // painting.
    const QColor colour = d->colourLabel->palette().brush(QPalette::Current, d->colourLabel->foregroundRole()).color();
    QSvgRenderer& renderer = d->picture.prepareRenderer(colour, colour);
    renderer.setAspectRatioMode(Qt::KeepAspectRatio);
    renderer.render(painter, QRectF(rect));
}

QPixmap SvgIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    QPixmap pixmap(size);
    // An empty size gives a null pixmap, which cannot be painted on.
    if (pixmap.isNull()) {
        return pixmap;
    }
    // A new pixmap's contents are undefined until filled; transparency keeps the area around the
    // drawing clear.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    // The corner points of a QRect are inclusive: for 16 x 16 they are (0, 0) and (15, 15).
    paint(&painter, QRect(QPoint(0, 0), QPoint(size.width() - 1, size.height() - 1)), mode, state);
    painter.end();
    return pixmap;
}

void SvgIconEngine::addFile(const QString& fileName, const QSize&, QIcon::Mode, QIcon::State)
{
    QFile file(fileName);
    if (!d->picture.load(file)) {
        d->picture.clear();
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
    // The base class runs first, so the answer written below for the null query is the one that
    // stands.
    QIconEngine::virtual_hook(id, data);
    if (id == QIconEngine::IsNullHook) {
        *static_cast<bool*>(data) = !d->picture.hasPicture();
    }
}

void SvgIconEngine::setStrokeColour(const QColor& colour, const std::string& elementId)
{
    d->picture.setOverride<const QColor&>(&SvgHandler::setStrokeColour, colour, elementId);
}

void SvgIconEngine::setFillColour(const QColor& colour, const std::string& elementId)
{
    d->picture.setOverride<const QColor&>(&SvgHandler::setFillColour, colour, elementId);
}

void SvgIconEngine::setOpacity(float opacity, const std::string& elementId)
{
    d->picture.setOverride<float>(&SvgHandler::setOpacity, opacity, elementId);
}

void SvgIconEngine::setStrokeOpacity(float opacity, const std::string& elementId)
{
    d->picture.setOverride<float>(&SvgHandler::setStrokeOpacity, opacity, elementId);
}

void SvgIconEngine::setFillOpacity(float opacity, const std::string& elementId)
{
    d->picture.setOverride<float>(&SvgHandler::setFillOpacity, opacity, elementId);
}
