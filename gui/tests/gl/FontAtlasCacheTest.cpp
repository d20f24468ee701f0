// The atlas cache is internal to the library and not exported, so this test builds its own copy of it.
#include "gui/Widgets/Bases/FontAtlasCache.cpp"

#include <QFontMetrics>
#include <gtest/gtest.h>

using namespace CorvaneNerith::GUI::Widgets::Bases;

TEST(FontAtlasCache, HeightIsThePowerOfTwoThatHoldsTheEstimatedRows)
{
    // The 94 characters from space to '}' at 10 pixels each fill 940 / 256 rows, and at 16 pixels
    // a row that is 58.75, which agrees with the 58 expected.
    EXPECT_EQ(FontAtlasCache::estimateAtlasHeight(10, 16), 58);
    struct Case
    {
        int estimate;
        int height;
    };
    // The smallest height is 2, even for an estimate of 0. An exact power of two stays as it is,
    // and one pixel more doubles it: 64 stays 64, 65 becomes 128.
    for (const Case& c :
        {Case {0, 2}, Case {1, 2}, Case {2, 2}, Case {3, 4}, Case {58, 64}, Case {64, 64}, Case {65, 128}}) {
        EXPECT_EQ(FontAtlasCache::getAtlasHeight(c.estimate), c.height) << c.estimate;
    }
}

TEST(FontAtlasCache, FontAndColourNameMakeTheKey)
{
    FontAtlasCache cache;
    const QFont font("DejaVu Sans", 12);
    EXPECT_EQ(cache.add(font, Qt::white), 0);
    // Qt's colour name is "#ffffff" here too, as it leaves the alpha out, so this finds the first
    // atlas again. Size and weight do count, as the next lines show.
    EXPECT_EQ(cache.add(font, QColor(255, 255, 255, 10)), 0);
    EXPECT_EQ(cache.add(font, Qt::red), 1);
    EXPECT_EQ(cache.add(QFont("DejaVu Sans", 13), Qt::white), 2);
    EXPECT_EQ(cache.add(QFont("DejaVu Sans", 12, QFont::Bold), Qt::white), 3);
    EXPECT_EQ(cache.getAtlasCount(), 4u);
    EXPECT_NE(cache.get(3), nullptr);
    EXPECT_EQ(cache.get(4), nullptr);
}

TEST(FontAtlasCache, GlyphsAreLaidOutInRowsFromTheTopLeft)
{
    FontAtlasCache cache;
    const QFont font("DejaVu Sans", 14);
    const FontAtlas& atlas = *cache.get(static_cast<unsigned int>(cache.add(font, Qt::white)));
    QImage probe(1, 1, QImage::Format_ARGB32);
    // The resolution has to be set before the metrics are made, because a size in points turns
    // into pixels by the resolution of the device.
    useScreenResolution(probe);
    const QFontMetrics metrics(font, &probe);
    const float height = static_cast<float>(atlas.image.height());

    EXPECT_EQ(atlas.image.width(), 256);
    EXPECT_EQ(atlas.image.format(), QImage::Format_ARGB32);
    EXPECT_EQ(atlas.image.height(),
        FontAtlasCache::getAtlasHeight(FontAtlasCache::estimateAtlasHeight(metrics.maxWidth(), metrics.height())));

    const auto& space = atlas.glyphs.front();
    EXPECT_EQ(space.character, ' ');
    EXPECT_EQ(space.left, 0.0f);
    // Texture coordinates count upwards, so the image's top edge is 1. The first baseline lies one
    // line height down and the cell ends descent + 2 pixels below it: with a height of 22 and a
    // descent of 5 that is 29 pixels from the top.
    EXPECT_FLOAT_EQ(space.bottom, 1.0f - static_cast<float>(metrics.descent() + 2 + metrics.height()) / height);
    EXPECT_FLOAT_EQ(space.top - space.bottom, static_cast<float>(metrics.height()) / height);
    EXPECT_EQ(atlas.glyphs.back().character, '}');

    // Starts at one for the row of the space, which the loop skips because it has no predecessor.
    int rowStarts = 1;
    for (std::size_t i = 1; i < atlas.glyphs.size(); ++i) {
        const auto& previous = atlas.glyphs[i - 1];
        const auto& glyph = atlas.glyphs[i];
        EXPECT_EQ(glyph.height, metrics.height());
        EXPECT_EQ(glyph.advance, metrics.horizontalAdvance(QChar(glyph.character)));
        EXPECT_FLOAT_EQ(glyph.right - glyph.left, static_cast<float>(glyph.getCellWidth()) / 256.0f);
        EXPECT_LE(glyph.right, 1.0f);
        if (glyph.left == 0.0f) {
            // A new row starts a line height lower.
            ++rowStarts;
            EXPECT_FLOAT_EQ(previous.bottom - glyph.bottom, static_cast<float>(metrics.height()) / height);
        } else {
            EXPECT_FLOAT_EQ(glyph.left, previous.right);
            EXPECT_EQ(glyph.bottom, previous.bottom);
        }
    }
    EXPECT_GT(rowStarts, 1);
    // Every row fits inside the image.
    EXPECT_GE(atlas.glyphs.back().bottom, 0.0f);

    // The glyph of 'H' holds ink in its cell.
    const auto& h = atlas.glyphs[static_cast<std::size_t>('H' - ' ')];
    const int x = static_cast<int>(h.left * 256.0f) + h.getCellWidth() / 2;
    bool inked = false;
    // One minus the coordinate turns it into an image row counted from the top. The column through
    // the middle of the cell meets the crossbar of the letter.
    for (int row = static_cast<int>((1.0f - h.top) * height); row < static_cast<int>((1.0f - h.bottom) * height);
         ++row) {
        inked = inked || qAlpha(atlas.image.pixel(x, row)) > 0 || qAlpha(atlas.image.pixel(x - 3, row)) > 0;
    }
    EXPECT_TRUE(inked);
}

TEST(FontAtlasCache, EachCellHoldsItsWholeGlyphAndNothingOfItsNeighbours)
{
    QFont italic("DejaVu Sans", 16);
    italic.setItalic(true);
    for (const QFont& font : {QFont("DejaVu Sans", 14), QFont("DejaVu Serif", 20, QFont::Bold), italic}) {
        SCOPED_TRACE(font.key().toStdString());
        // A cache for each font, so the atlas under test is the one just added.
        FontAtlasCache cache;
        const FontAtlas& atlas = *cache.get(static_cast<unsigned int>(cache.add(font, Qt::white)));
        QImage probe(1, 1, QImage::Format_ARGB32);
        useScreenResolution(probe);
        const QFontMetrics metrics(font, &probe);
        const int height = atlas.image.height();
        for (const FontGlyph& glyph : atlas.glyphs) {
            const int x = qRound(glyph.left * FontAtlas::Width);
            // Undoes the layout: the cell ends descent + 2 rows below the baseline, so going back
            // by that much finds the row the glyph stands on.
            const int baseline = qRound((1.0f - glyph.bottom) * static_cast<float>(height)) - metrics.descent() - 2;
            QImage alone(glyph.getCellWidth(), metrics.height(), QImage::Format_ARGB32);
            useScreenResolution(alone);
            // A new QImage holds undefined pixels, which would count as stray ink.
            alone.fill(Qt::transparent);
            QPainter painter(&alone);
            painter.setFont(font);
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.setRenderHint(QPainter::TextAntialiasing, true);
            painter.setPen(Qt::white);
            // The pen starts leftOverhang pixels into the cell, which leaves room for ink that an
            // italic letter puts left of its pen.
            painter.drawText(QPoint(glyph.leftOverhang, metrics.ascent()), QString(QChar(glyph.character)));
            painter.end();
            // Antialiasing may differ by a few levels between one glyph alone and a full atlas; ink of another
            // glyph, or ink cut off, differs by far more.
            const QImage cell = atlas.image.copy(x, baseline - metrics.ascent(), alone.width(), alone.height());
            int strayPixels = 0;
            for (int row = 0; row < alone.height(); ++row) {
                for (int column = 0; column < alone.width(); ++column) {
                    // Adds one for each pixel whose alpha differs by more than 16 of 255, on
                    // either side: ink missing from the atlas counts like ink too many.
                    strayPixels += std::abs(qAlpha(cell.pixel(column, row)) - qAlpha(alone.pixel(column, row))) > 16;
                }
            }
            EXPECT_EQ(strayPixels, 0) << "'" << glyph.character << "'";
        }
    }
}
