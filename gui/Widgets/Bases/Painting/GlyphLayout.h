#pragma once

#include "gui/Widgets/Bases/FontAtlasCache.h"
#include "gui/Widgets/Bases/Painting/VertexLayout.h"

#include <QMatrix4x4>
#include <QPointF>
#include <string>
#include <vector>

// Where the glyphs of a text go: quads in the text's own clip-space units, placed at its anchor by a transform that
// keeps their pixel size and shape at any angle.
namespace CorvaneNerith::GUI::Widgets::Bases::Painting {

// Texts are ASCII in practice; anything else must never index outside the atlas. A character without a glyph is
// drawn as '?', once per UTF-8 sequence so that a degree sign does not become two marks.
class GlyphSequence
{
public:
    static constexpr int Skip = -1;

    // The glyph index for the next byte of the text, or Skip.
    int next(unsigned char character);

private:
    int pendingContinuations = 0;
};

// Two triangles per glyph, aligned about the origin by the alignment bits (OpenGLWidgetPainter::TextAlignment), in
// clip-space units of a view of that size. False, with nothing laid out, for an empty text or an empty view.
bool layOutText(const FontAtlas& atlas, const std::string& text, unsigned char alignment, int viewWidth, int viewHeight,
    std::vector<TexturedVertex>& vertices);

// Moves laid-out text to its anchor (clip space) and turns it by the angle (degrees, counter-clockwise) in a view of
// that size.
QMatrix4x4 calculateTextTransform(const QPointF& anchor, float angle, int viewWidth, int viewHeight);

} // namespace CorvaneNerith::GUI::Widgets::Bases::Painting
