/*
 * Public face of the overlay painter: it forwards draws to a private object that holds the
 * atlases, the font texture, the shaders and the image cache. A font passes from addFont, which
 * returns an atlas index, to setFont, which makes it current and loads its texture for later text
 * draws. Moving a painter takes that object away, so the methods test for it and then do nothing
 * or return a default.
 */
#include "gui/Widgets/Bases/OpenGLWidgetPainter.h"

#include "gui/Widgets/Bases/OpenGLWidget.h"
#include "gui/Widgets/Bases/Painting/OpenGLWidgetPainterPrivate.h"

namespace CorvaneNerith::GUI::Widgets::Bases {

OpenGLWidgetPainter::OpenGLWidgetPainter(OpenGLWidget& widget)
    : d(std::make_unique<OpenGLWidgetPainterPrivate>(widget))
{
    initializeOpenGLFunctions();
    // The atlas cache is still empty here, so this font gets index 0, which the next call selects.
    addFont(QFont(QStringLiteral("Verdana"), 14), QColor(QStringLiteral("white")));
    setFont(0);
    d->initShaders();
}

// Defaulted here rather than in the header because unique_ptr needs the complete private class to
// delete it.
OpenGLWidgetPainter::~OpenGLWidgetPainter() = default;

OpenGLWidgetPainter::OpenGLWidgetPainter(OpenGLWidgetPainter&& other) noexcept = default;

OpenGLWidgetPainter& OpenGLWidgetPainter::operator=(OpenGLWidgetPainter&& other) noexcept = default;

int OpenGLWidgetPainter::addFont(const QFont& font, const QColor& colour)
{
    if (!d) {
        return -1;
    }
    return d->atlases.add(font, colour);
}

bool OpenGLWidgetPainter::setFont(int index)
{
    // The -1 that addFont returns without a private object is refused here too.
    if (!d || index < 0 || d->atlases.get(static_cast<unsigned int>(index)) == nullptr) {
        return false;
    }
    // The texture test lets the call through while no font texture exists, even if the index is
    // already the current one.
    if (index == d->currentFont && d->fontTexture != 0) {
        return true;
    }
    // The run has the old atlas bound; it goes with its texture.
    d->endTextRun();
    d->currentFont = index;
    // The current font is set first so that the texture is made after the new index is in place.
    d->initFontTexture();
    return true;
}

int OpenGLWidgetPainter::getCurrentFont() const
{
    return d ? d->currentFont : -1;
}

void OpenGLWidgetPainter::setImageCacheMode(ImageCacheMode mode)
{
    if (d) {
        d->imageCacheMode = mode;
    }
}

OpenGLWidgetPainter::ImageCacheMode OpenGLWidgetPainter::getImageCacheMode() const
{
    return d ? d->imageCacheMode : CacheByImageKey;
}

void OpenGLWidgetPainter::setImageCacheLimits(std::size_t maxImages, std::size_t maxBytes)
{
    if (!d) {
        return;
    }
    d->maxCachedImages = maxImages;
    d->maxCachedImageBytes = maxBytes;
    // Evicting after both assignments applies the new limits to images already cached, without
    // waiting for another draw.
    d->evictBeyondLimits(0);
}

std::size_t OpenGLWidgetPainter::getCachedImageCount() const
{
    return d ? d->imageCache.size() : 0;
}

void OpenGLWidgetPainter::drawText(
    float x, float y, int rotation, const std::string& text, unsigned char alignment, bool raw)
{
    if (d) {
        d->drawText(x, y, rotation, text, alignment, raw);
    }
}

void OpenGLWidgetPainter::endTextRun()
{
    if (d) {
        d->endTextRun();
    }
}

void OpenGLWidgetPainter::drawLines(
    const std::vector<float>& xy, int width, const QColor& colour, bool raw, bool connected, bool closed)
{
    if (d) {
        d->drawLines(xy, width, colour, raw, connected, closed);
    }
}

void OpenGLWidgetPainter::drawLine(float x1, float y1, float x2, float y2, int width, const QColor& colour, bool raw)
{
    // Four values make two points, and with connected false they form one separate segment.
    drawLines({x1, y1, x2, y2}, width, colour, raw, false, false);
}

void OpenGLWidgetPainter::drawCircle(const QPointF& centre, float radius, int width, const QColor& colour)
{
    if (d) {
        d->drawCircle(centre, radius, width, colour);
    }
}

void OpenGLWidgetPainter::drawImage(float x, float y, float w, float h, const QImage& image, bool raw)
{
    if (d) {
        d->drawImage(x, y, w, h, image, raw);
    }
}

void OpenGLWidgetPainter::drawImage(float x, float y, float w, float h, const QImage& image)
{
    drawImage(x, y, w, h, image, false);
}

void OpenGLWidgetPainter::drawImage(float x, float y, const QImage& image, bool raw)
{
    // The size computation below reads the widget through d, so the check in the called overload
    // would come too late.
    if (!d) {
        return;
    }
    // Clip space is 2 units across: an image 100 pixels wide in a widget 400 wide gets w = 2 * 100
    // / 400 = 0.5.
    const float w = 2.0f * static_cast<float>(image.width()) / static_cast<float>(d->widget.width());
    const float h = 2.0f * static_cast<float>(image.height()) / static_cast<float>(d->widget.height());
    drawImage(x, y, w, h, image, raw);
}

void OpenGLWidgetPainter::drawImage(float x, float y, const QImage& image)
{
    drawImage(x, y, image, false);
}

} // namespace CorvaneNerith::GUI::Widgets::Bases
