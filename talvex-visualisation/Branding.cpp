#include "talvex-visualisation/Branding.h"

#include "gui/Widgets/Displays/CorvaneLogo.h"
#include "gui/Widgets/Displays/TalvexLogo.h"

namespace CorvaneNerith::Talvex::Visualisation::Branding {

namespace {

// The fraction of the picture's width and height left free between a logo and the picture's edges.
constexpr qreal edgeFraction = 0.025;

// Renders a logo widget, never shown, on a transparent ground at the height given (its width follows its picture).
QImage grabLogo(QLabel& logo, const QSize& svgSize, int height)
{
    if (height <= 0 || !svgSize.isValid() || svgSize.height() == 0) {
        return {};
    }
    const int width = static_cast<int>(
        static_cast<float>(svgSize.width()) / static_cast<float>(svgSize.height()) * static_cast<float>(height));
    if (width <= 0) {
        return {};
    }
    logo.setStyleSheet("background: transparent;");
    logo.setFixedSize(width, height);
    return logo.grab().toImage();
}

} // namespace

Logos renderLogos(const std::array<QColor, 3>& colours, int pictureHeight)
{
    const int height = pictureHeight / 12;
    GUI::Widgets::Displays::CorvaneLogo maker;
    maker.setCAndCorvaneColour(colours[0]);
    maker.setNAndNerithColour(colours[1]);
    GUI::Widgets::Displays::TalvexLogo product;
    product.setColour(colours[2]);
    return {grabLogo(maker, maker.getSvgSize(), height), grabLogo(product, product.getSvgSize(), height)};
}

QSizeF sizeOf(const QImage& logo)
{
    return QSizeF(logo.size()) / logo.devicePixelRatioF();
}

std::array<QRectF, 2> cornerPlaces(const QSize& picture, const Logos& logos)
{
    const qreal inX = edgeFraction * picture.width();
    const qreal inY = edgeFraction * picture.height();
    const QSizeF product = sizeOf(logos.product);
    return {QRectF(QPointF(inX, inY), sizeOf(logos.maker)),
        QRectF(QPointF(picture.width() - inX - product.width(), inY), product)};
}

} // namespace CorvaneNerith::Talvex::Visualisation::Branding
