/*
 * Renders a font in one colour into a single image and remembers it under a key, so that a
 * repeated request returns the index already given. A miss in add measures the font, sizes the
 * image, draws the characters in rows and appends the result; get then turns the index into the
 * atlas. Atlases are only ever appended, so an index stays valid as long as the cache.
 */
#include "gui/Widgets/Bases/FontAtlasCache.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

namespace CorvaneNerith::GUI::Widgets::Bases {

namespace {

// Glyphs are measured and drawn at the screen's resolution, as Qt's own widgets draw text; an image would
// otherwise resolve point sizes at its default 96 dpi and the atlas would not match the rest of the interface.
void useScreenResolution(QImage& image)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return;
    }
    constexpr double inchesPerMetre = 1.0 / 0.0254;
    // At 96 logical dpi this is 96 / 0.0254, rounded to 3780 dots per metre.
    image.setDotsPerMeterX(qRound(screen->logicalDotsPerInchX() * inchesPerMetre));
    image.setDotsPerMeterY(qRound(screen->logicalDotsPerInchY() * inchesPerMetre));
}

std::string makeKey(const QFont& font, const QColor& colour)
{
    // The colour name has the form #rrggbb, which leaves alpha out of the key.
    return font.key().toUtf8().toStdString() + colour.name().toUtf8().toStdString();
}

std::unique_ptr<FontAtlas> buildAtlas(const QFont& font, const QColor& colour)
{
    // The one-pixel image only lends its resolution to the metrics, because the real image cannot
    // be made until they give its height.
    QImage probe(1, 1, QImage::Format_ARGB32);
    useScreenResolution(probe);
    const QFontMetrics metrics(font, &probe);
    const int lineHeight = metrics.height();
    const int height
        = FontAtlasCache::getAtlasHeight(FontAtlasCache::estimateAtlasHeight(metrics.maxWidth(), lineHeight));
    const float imageHeight = static_cast<float>(height);

    auto atlas = std::make_unique<FontAtlas>();
    atlas->image = QImage(FontAtlas::Width, height, QImage::Format_ARGB32);
    useScreenResolution(atlas->image);
    // A new QImage has uninitialised pixels, so the background must be cleared before drawing.
    atlas->image.fill(Qt::transparent);

    QPainter painter(&atlas->image);
    painter.setFont(font);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setPen(colour);

    int x = 0;
    // y is the baseline of the current row; starting one line down leaves room for the first row's
    // ascenders.
    int y = lineHeight;
    for (int i = 0; i < FontAtlas::GlyphCount; ++i) {
        const auto character = static_cast<unsigned char>(FontAtlas::FirstCharacter + i);
        const QChar qCharacter(character);
        FontGlyph& glyph = atlas->glyphs[static_cast<std::size_t>(i)];
        glyph.character = character;
        glyph.advance = metrics.horizontalAdvance(qCharacter);
        glyph.height = lineHeight;
        const int leftBearing = metrics.leftBearing(qCharacter);
        const int rightBearing = metrics.rightBearing(qCharacter);
        // Only a negative bearing widens the cell: a left bearing of -2 gives an overhang of 2, a
        // bearing of 1 gives 0.
        glyph.leftOverhang = leftBearing > 0 ? 0 : -leftBearing;
        glyph.rightOverhang = rightBearing > 0 ? 0 : -rightBearing;

        const int cellWidth = glyph.getCellWidth();
        // A cell ending exactly at 256 still fits; at x = 250 a cell 10 wide would reach 260 and
        // starts the next row.
        if (x + cellWidth > FontAtlas::Width) {
            y += lineHeight;
            x = 0;
        }
        // Ink left of the pen (a negative left bearing, as the hook of a 'j') stays inside the glyph's own cell
        // instead of turning up at the right edge of its neighbour's.
        painter.drawText(QPoint(x + glyph.leftOverhang, y), QString(qCharacter));

        glyph.left = static_cast<float>(x) / FontAtlas::Width;
        glyph.right = glyph.left + static_cast<float>(cellWidth) / FontAtlas::Width;
        // With height 128, line height 16, descent 3 and y = 16, the bottom edge is row 21 (v = 1
        // - 21/128) and the top edge is row 5.
        glyph.bottom
            = 1.0f - static_cast<float>(metrics.descent() + 2) / imageHeight - static_cast<float>(y) / imageHeight;
        glyph.top = glyph.bottom + static_cast<float>(lineHeight) / imageHeight;
        x += cellWidth;
    }
    painter.end();
    return atlas;
}

} // namespace

int FontAtlasCache::estimateAtlasHeight(int maxWidth, int lineHeight)
{
    // A widest glyph of 20 and a line height of 16 give 20 * 16 * 94 / 256 = 117, which
    // getAtlasHeight raises to 128.
    return (maxWidth * lineHeight * FontAtlas::GlyphCount) / FontAtlas::Width;
}

int FontAtlasCache::getAtlasHeight(int estimate)
{
    int height = 2;
    // The second bound stops the doubling at 2^30, before an int would overflow.
    while (height < estimate && height < (1 << 30)) {
        height *= 2;
    }
    return height;
}

int FontAtlasCache::add(const QFont& font, const QColor& colour)
{
    std::string key = makeKey(font, colour);
    const auto found = indexByKey.find(key);
    if (found != indexByKey.end()) {
        return found->second;
    }
    atlases.push_back(buildAtlas(font, colour));
    const int index = static_cast<int>(atlases.size()) - 1;
    indexByKey.emplace(std::move(key), index);
    return index;
}

// The pointer survives later calls to add, since growing the vector moves the owning pointers and
// not the atlases.
const FontAtlas* FontAtlasCache::get(unsigned int index) const
{
    return index < atlases.size() ? atlases[index].get() : nullptr;
}

} // namespace CorvaneNerith::GUI::Widgets::Bases
