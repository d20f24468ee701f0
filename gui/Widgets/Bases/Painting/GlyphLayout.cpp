/*
 * Turns a text's bytes into textured quads around the origin and builds the matrix that moves and
 * turns them. layOutText walks the text twice, once to measure and once to place, and each pass
 * starts a GlyphSequence of its own. Both passes must skip the same bytes, since the first one's
 * glyph count sizes the array the second one fills.
 */
#include "gui/Widgets/Bases/Painting/GlyphLayout.h"

#include "gui/Widgets/Bases/OpenGLWidgetPainter.h"

#include <algorithm>

namespace CorvaneNerith::GUI::Widgets::Bases::Painting {

int GlyphSequence::next(unsigned char character)
{
    // A degree sign arrives as C2 B0: C2 gives '?' and leaves one continuation pending, then B0 is
    // skipped here. A continuation byte that nothing announced falls through and gets a '?' of its
    // own.
    if (pendingContinuations > 0 && (character & 0xC0u) == 0x80u) {
        --pendingContinuations;
        return Skip;
    }
    // Any other byte ends an unfinished sequence, so a truncated one cannot swallow the character
    // after it.
    pendingContinuations = 0;
    if (character >= FontAtlas::FirstCharacter && character <= FontAtlas::LastCharacter) {
        return character - FontAtlas::FirstCharacter;
    }
    // The lead byte tells how many continuations follow. C0, C1 and F5 upwards never begin valid
    // UTF-8, so they announce none.
    if (character >= 0xC2 && character <= 0xDF) {
        pendingContinuations = 1;
    } else if (character >= 0xE0 && character <= 0xEF) {
        pendingContinuations = 2;
    } else if (character >= 0xF0 && character <= 0xF4) {
        pendingContinuations = 3;
    }
    return '?' - FontAtlas::FirstCharacter;
}

bool layOutText(const FontAtlas& atlas, const std::string& text, unsigned char alignment, int viewWidth, int viewHeight,
    std::vector<TexturedVertex>& vertices)
{
    vertices.clear();
    if (viewWidth <= 0 || viewHeight <= 0) {
        return false;
    }
    // Clip space is 2 units across, so in a view 800 pixels wide one pixel is 2 / 800 = 0.0025
    // units.
    const float sx = 2.0f / static_cast<float>(viewWidth);
    const float sy = 2.0f / static_cast<float>(viewHeight);

    // The whole text's width first, for the alignment.
    int glyphCount = 0;
    int totalCellWidth = 0;
    GlyphSequence measuring;
    for (char character : text) {
        const int index = measuring.next(static_cast<unsigned char>(character));
        if (index != GlyphSequence::Skip) {
            totalCellWidth += atlas.glyphs[static_cast<std::size_t>(index)].getCellWidth();
            ++glyphCount;
        }
    }
    if (glyphCount == 0) {
        return false;
    }

    // With neither horizontal bit set the text starts at the origin. If both are set, right
    // alignment wins.
    float pen = 0.0f;
    if ((alignment & OpenGLWidgetPainter::AlignRight) != 0) {
        pen = -static_cast<float>(totalCellWidth) * sx;
    } else if ((alignment & OpenGLWidgetPainter::AlignHorizontalCentre) != 0) {
        pen = -static_cast<float>(totalCellWidth) * sx * 0.5f;
    }
    const float lineHeight = static_cast<float>(atlas.glyphs[0].height) * sy;
    float drop = 0.0f;
    if ((alignment & OpenGLWidgetPainter::AlignVerticalCentre) != 0) {
        drop = lineHeight * 0.5f;
    } else if ((alignment & OpenGLWidgetPainter::AlignTop) != 0) {
        drop = lineHeight;
    }
    const float bottom = -drop;
    const float top = lineHeight - drop;

    vertices.resize(static_cast<std::size_t>(glyphCount) * VerticesPerQuad);
    TexturedVertex* quad = vertices.data();
    GlyphSequence placing;
    for (char character : text) {
        const int index = placing.next(static_cast<unsigned char>(character));
        if (index == GlyphSequence::Skip) {
            continue;
        }
        const FontGlyph& glyph = atlas.glyphs[static_cast<std::size_t>(index)];
        // The cell begins with the glyph's left overhang, which reaches back over the pen position.
        const float left = pen - static_cast<float>(glyph.leftOverhang) * sx;
        const float right = left + static_cast<float>(glyph.getCellWidth()) * sx;
        const std::array<TexturedVertex, VerticesPerQuad> corners = {{
            {left, bottom, glyph.left, glyph.bottom},
            {right, bottom, glyph.right, glyph.bottom},
            {left, top, glyph.left, glyph.top},
            {left, top, glyph.left, glyph.top},
            {right, top, glyph.right, glyph.top},
            {right, bottom, glyph.right, glyph.bottom},
        }};
        quad = std::copy(corners.begin(), corners.end(), quad);
        // The pen moves by the advance alone: overhanging cells overlap their neighbours.
        pen += static_cast<float>(glyph.advance) * sx;
    }
    return true;
}

// Both view sizes must be above zero, as the aspect and its inverse are divided out here;
// layOutText returns false for a view that breaks this.
QMatrix4x4 calculateTextTransform(const QPointF& anchor, float angle, int viewWidth, int viewHeight)
{
    // The inner scale makes the quads isotropic before they turn, the outer one restores the viewport's aspect:
    // text keeps its pixel size and shape at any angle.
    const float aspect = static_cast<float>(viewHeight) / static_cast<float>(viewWidth);
    QMatrix4x4 transform;
    transform.translate(static_cast<float>(anchor.x()), static_cast<float>(anchor.y()));
    // The last scale reaches the vertices first. In a view of 800 x 400 the aspect is 0.5, and 40
    // pixels are 0.1 units across but 0.2 up. The inner scale makes both 0.1, the turn keeps that,
    // and the outer one doubles the height again. The other branch does the same along x for views
    // at least as high as wide.
    if (aspect < 1.0f) {
        transform.scale(1.0f, 1.0f / aspect);
        transform.rotate(angle, 0.0f, 0.0f, 1.0f);
        transform.scale(1.0f, aspect);
    } else {
        transform.scale(aspect, 1.0f);
        transform.rotate(angle, 0.0f, 0.0f, 1.0f);
        transform.scale(1.0f / aspect, 1.0f);
    }
    return transform;
}

} // namespace CorvaneNerith::GUI::Widgets::Bases::Painting
