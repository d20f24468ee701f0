#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace CorvaneNerith::GUI::Widgets::Bases {

// Where one character sits in an atlas and how far it moves the pen, in pixels. The texture coordinates assume the
// atlas image is uploaded upside down (v = 1 - row / height).
struct FontGlyph
{
    unsigned char character = 0;
    int advance = 0;
    int height = 0;
    int leftOverhang = 0;
    int rightOverhang = 0;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
    float left = 0.0f;

    int getCellWidth() const { return leftOverhang + advance + rightOverhang; }
};

// One font in one colour, rendered once: the printable characters 32 (' ') to 125 ('}').
struct FontAtlas
{
    static constexpr int Width = 256;
    static constexpr unsigned char FirstCharacter = 32;
    static constexpr unsigned char LastCharacter = 125;
    static constexpr int GlyphCount = LastCharacter - FirstCharacter + 1;

    QImage image;
    std::array<FontGlyph, GlyphCount> glyphs {};
};

// The atlases of one painter, built on first use per font and colour and kept for the painter's lifetime. Two
// colours that differ only in alpha share an atlas.
class FontAtlasCache
{
public:
    int add(const QFont& font, const QColor& colour);
    const FontAtlas* get(unsigned int index) const;
    std::size_t getAtlasCount() const { return atlases.size(); }

    // Rows needed for a font, estimated from its widest glyph: (maxWidth × lineHeight × 94) / 256.
    static int estimateAtlasHeight(int maxWidth, int lineHeight);
    // The smallest power of two from 2 up that is not below the estimate.
    static int getAtlasHeight(int estimate);

private:
    std::vector<std::unique_ptr<FontAtlas>> atlases;
    std::map<std::string, int> indexByKey;
};

} // namespace CorvaneNerith::GUI::Widgets::Bases
