#pragma once

#include "gui/GuiExport.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QOpenGLFunctions>
#include <QPointF>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace CorvaneNerith::GUI::Widgets::Bases {

class OpenGLWidget;

// Draws the overlays of an OpenGL view: text from glyph atlases rendered once per font and colour, lines,
// polylines and circles in one colour, and textured images. Coordinates are clip-space units (-1..1 across the
// viewport, y up); each draw maps them through the widget's projection unless it is asked for raw coordinates.
// Every call needs the widget's context current (inside paintGL). Movable, not copyable; a moved-from painter
// may only be destroyed or assigned to.
class CN_GUI_EXPORT OpenGLWidgetPainter : protected QOpenGLFunctions
{
public:
    enum ImageCacheMode : int
    {
        // Nothing of the image is kept: each draw uploads it anew (frames that change every time). The painter
        // refills one texture of its own for these draws.
        NoCache = 0,
        // One texture per image (by QImage::cacheKey), made at its first draw together with that draw's
        // rectangle; later draws of the same image reuse both. The least recently drawn images are dropped once
        // the cache holds more than its limits.
        CacheByImageKey = 1,
    };

    // Alignment bits of drawText; combine one horizontal and one vertical choice. Without a horizontal bit the text
    // starts at the anchor; without a vertical bit the bottom of its line box is at the anchor.
    enum TextAlignment : unsigned char
    {
        AlignRight = 2,
        AlignHorizontalCentre = 4,
        AlignTop = 8,
        AlignVerticalCentre = 16,
    };

    static constexpr std::size_t DefaultCachedImageLimit = 64;
    static constexpr std::size_t DefaultCachedImageByteLimit = 64u * 1024u * 1024u;

    // Needs the widget's context current. Registers Verdana 14 in white as font 0 and makes it current.
    explicit OpenGLWidgetPainter(OpenGLWidget& widget);
    ~OpenGLWidgetPainter();

    OpenGLWidgetPainter(OpenGLWidgetPainter&& other) noexcept;
    OpenGLWidgetPainter& operator=(OpenGLWidgetPainter&& other) noexcept;
    OpenGLWidgetPainter(const OpenGLWidgetPainter&) = delete;
    OpenGLWidgetPainter& operator=(const OpenGLWidgetPainter&) = delete;

    // The atlas index for the font in that colour (its alpha ignored), built on first use. The current font stays.
    int addFont(const QFont& font, const QColor& colour);
    // False, and nothing changes, when no atlas has that index.
    bool setFont(int index);
    int getCurrentFont() const;

    void setImageCacheMode(ImageCacheMode mode);
    ImageCacheMode getImageCacheMode() const;
    // The cache drops least recently drawn images while it holds more than maxImages images or more than maxBytes
    // of texture data; the image just drawn always stays.
    void setImageCacheLimits(std::size_t maxImages, std::size_t maxBytes);
    std::size_t getCachedImageCount() const;

    // Text in the current font at its pixel size, whatever the view's scale. Raw takes (x, y) as clip-space
    // coordinates; otherwise the anchor goes through the projection and the view's rotation adds to the text's.
    // Characters without a glyph (outside ' '..'}') are drawn as '?', one per UTF-8 sequence.
    //
    // Text draws in a row form a run that sets GL up once: from the first to the last the painter's text program,
    // its vertex arrays, the atlas on texture unit 0 and alpha blending stay in place. Any other draw of the painter,
    // setFont, the end of the widget's paint and endTextRun put the caller's state back as a single draw leaves it
    // (no program, no array buffer, the caller's texture unit, unit-0 texture and blending). GL calls of the
    // caller's own between text draws must come after endTextRun.
    void drawText(float x, float y, int rotation, const std::string& text, unsigned char alignment, bool raw);
    // Ends a run of text draws (above); does nothing outside one.
    void endTextRun();
    // xy holds x0, y0, x1, y1, ... (an odd last value is ignored). Not connected: separate segments from
    // consecutive pairs of points; connected: one polyline, closed or open.
    void drawLines(
        const std::vector<float>& xy, int width, const QColor& colour, bool raw, bool connected, bool closed);
    void drawLine(float x1, float y1, float x2, float y2, int width, const QColor& colour, bool raw);
    // A circle outline in clip-space coordinates (never through the projection), its horizontal radius multiplied
    // by the view's x scale over its y scale, so that it is round on screen when the view's scale is isotropic.
    void drawCircle(const QPointF& centre, float radius, int width, const QColor& colour);
    // The image into the rectangle with top-left corner (x, y), w wide and h high (extending right and down),
    // alpha-blended when it has an alpha channel. The overloads without w and h draw one image pixel per widget pixel.
    void drawImage(float x, float y, float w, float h, const QImage& image, bool raw);
    void drawImage(float x, float y, float w, float h, const QImage& image);
    void drawImage(float x, float y, const QImage& image, bool raw);
    void drawImage(float x, float y, const QImage& image);

private:
    class OpenGLWidgetPainterPrivate;
    std::unique_ptr<OpenGLWidgetPainterPrivate> d;
};

} // namespace CorvaneNerith::GUI::Widgets::Bases
