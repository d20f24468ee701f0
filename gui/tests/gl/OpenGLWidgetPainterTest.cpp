/*
 * Checks the painter's output by drawing in a real window and reading the pixels back. The fixture
 * shows a 400 × 300 view for each test, and a step given to render() runs inside that view's
 * paint, where its GL context is current; calls on the painter outside a paint that touch GL are
 * put between makeCurrent and doneCurrent. Text and lines are judged by the bounds or samples of
 * lit pixels, images by exact comparison with a pattern or with a plain reference draw.
 * Projection, current font and image cache outlive a render, so tests set them afresh or replace
 * the view. The last part compares GL state before and after drawing.
 */
#include "gui/tests/gl/GLTestWidget.h"

#include <QFontMetrics>
#include <QOpenGLShaderProgram>
#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

using namespace CorvaneNerith;
using namespace CorvaneNerith::GUI::Testing;

namespace {

// Expected positions are worked out from this size: one clip-space unit is 200 pixels across and
// 150 down.
constexpr int Width = 400;
constexpr int Height = 300;
// Clip-space (0, 0) falls on this pixel corner of a 400 × 300 view.
constexpr int CentreX = Width / 2;
constexpr int CentreY = Height / 2;

class OpenGLWidgetPainterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A view that does not come up in time is returned as null, and the failed assertion in
        // SetUp keeps the test body from using it.
        widget = makeShownWidget(Width, Height);
        ASSERT_TRUE(widget);
    }

    QImage render(const GLTestWidget::PainterStep& step) { return widget->render(step); }

    // Draws at clip-space (0, 0), the middle of the view, in the painter's current font. Raw
    // leaves the view's projection out.
    QImage renderText(const std::string& text, unsigned char alignment = 0, bool raw = true, int rotation = 0)
    {
        return render([&](GLTestWidget&, OpenGLWidgetPainter& painter) {
            painter.drawText(0, 0, rotation, text, alignment, raw);
        });
    }

    // Tests may put another view here, for a different size or an empty image cache; its painter
    // then starts afresh as well.
    std::unique_ptr<GLTestWidget> widget;
};

} // namespace

// --- Text ---------------------------------------------------------------------------------------------------------

TEST_F(OpenGLWidgetPainterTest, TextKeepsItsPixelSizeAndStandsWhereItsAlignmentSays)
{
    // This is the font the painter starts with as number 0, so the metrics describe what
    // renderText draws.
    const QFontMetrics metrics(QFont("Verdana", 14));
    const int lineHeight = metrics.height();
    const int inkWidth = metrics.boundingRect("HELLO").width();
    struct Case
    {
        const char* name;
        unsigned char alignment;
        std::function<void(const QRect&)> check;
    };
    // The alignment is a set of bits: 0x02 right, 0x04 centred across, 0x08 below the anchor, 0x10
    // centred down. 0x14 is therefore centred both ways, and 0x06 and 0x18 ask for two places on
    // one axis to show which one wins.
    const std::vector<Case> cases = {
        {"starts at the anchor, line box above it", 0,
            [&](const QRect& r) {
                // The first letter has a small gap between pen and ink, hence the three pixels of
                // tolerance.
                EXPECT_NEAR(r.left(), CentreX, 3);
                EXPECT_LT(r.bottom(), CentreY);
                EXPECT_GT(r.top(), CentreY - lineHeight);
            }},
        {"ends at the anchor", 0x02, [&](const QRect& r) { EXPECT_NEAR(r.right(), CentreX, 3); }},
        {"centred horizontally", 0x04, [&](const QRect& r) { EXPECT_NEAR(r.center().x(), CentreX, 2); }},
        {"hangs below the anchor", 0x08,
            [&](const QRect& r) {
                EXPECT_GE(r.top(), CentreY);
                EXPECT_LT(r.bottom(), CentreY + lineHeight);
            }},
        {"centred vertically", 0x10,
            [&](const QRect& r) {
                EXPECT_LT(r.top(), CentreY);
                EXPECT_GT(r.bottom(), CentreY);
            }},
        {"centred both ways", 0x14,
            [&](const QRect& r) {
                EXPECT_NEAR(r.center().x(), CentreX, 2);
                EXPECT_LT(r.top(), CentreY);
                EXPECT_GT(r.bottom(), CentreY);
            }},
        {"centred horizontally, standing on the anchor (bit 32 ignored)", 0x24,
            [&](const QRect& r) {
                EXPECT_NEAR(r.center().x(), CentreX, 2);
                EXPECT_LT(r.bottom(), CentreY);
            }},
        {"right wins over centred", 0x06, [&](const QRect& r) { EXPECT_NEAR(r.right(), CentreX, 3); }},
        {"centred vertically wins over hanging", 0x18,
            [&](const QRect& r) {
                EXPECT_LT(r.top(), CentreY);
                EXPECT_GT(r.bottom(), CentreY);
            }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QRect bounds = litBounds(renderText("HELLO", c.alignment));
        ASSERT_FALSE(bounds.isEmpty());
        EXPECT_NEAR(bounds.width(), inkWidth, 3);
        // Capitals fill part of the line box, so their ink is lower than a line but well above a
        // third of it. Text that is squashed or stretched falls outside.
        EXPECT_GT(bounds.height(), lineHeight / 3);
        EXPECT_LT(bounds.height(), lineHeight);
        c.check(bounds);
    }
}

TEST_F(OpenGLWidgetPainterTest, InkLeftOfThePenStaysWhereQtPutsIt)
{
    // Italic glyphs lean over their neighbours on both sides.
    QFont italic("DejaVu Sans", 28);
    italic.setItalic(true);
    // No paint is running here, so the context has to be made current by hand before the font is
    // added.
    widget->makeCurrent();
    widget->getPainter()->setFont(widget->getPainter()->addFont(italic, Qt::white));
    widget->doneCurrent();
    const QFontMetrics metrics(italic);
    for (const char* text : {"jump", "HELLO", "/fj/"}) {
        SCOPED_TRACE(text);
        // Qt gives the ink relative to the pen, and its left edge is negative where a letter such
        // as 'j' reaches back. The pen stands at CentreX, so the drawn ink is compared after
        // subtracting that.
        const QRect expected = metrics.boundingRect(text);
        const QRect bounds = litBounds(renderText(text));
        EXPECT_NEAR(bounds.left() - CentreX, expected.left(), 1);
        EXPECT_NEAR(bounds.width(), expected.width(), 3);
    }
}

TEST_F(OpenGLWidgetPainterTest, TextFollowsTheViewsRotationUnlessRaw)
{
    // Sets a known scale before the rotation, so the projection under test is the quarter turn
    // alone.
    widget->scale(1, 1, 1, true);
    widget->rotate(90, true);
    const QRect throughView = litBounds(renderText("HELLOWORLD", 0x14, false));
    const QRect raw = litBounds(renderText("HELLOWORLD", 0x14, true));
    // Ten letters are far longer than they are high, so a factor of three tells upright from
    // turned text without depending on the font's exact size.
    EXPECT_GT(throughView.height(), 3 * throughView.width());
    EXPECT_GT(raw.width(), 3 * raw.height());
    EXPECT_NEAR(throughView.height(), raw.width(), 2);
}

TEST_F(OpenGLWidgetPainterTest, TextKeepsItsShapeWhateverTheViewsScaleAndAspect)
{
    const QRect upright = litBounds(renderText("HELLOWORLD", 0x14));
    // Uneven on purpose: were the letters to follow the view, they would be a quarter as wide and
    // three times as high. The anchor at the origin stays put under a scale.
    widget->scale(0.25f, 3, 1, true);
    const QRect scaledView = litBounds(renderText("HELLOWORLD", 0x14, false));
    EXPECT_NEAR(scaledView.width(), upright.width(), 1);
    EXPECT_NEAR(scaledView.height(), upright.height(), 1);

    // Turned a quarter on a wide and on a tall view, the text is as long in pixels as when upright.
    for (const QSize& size : {QSize(400, 300), QSize(300, 400)}) {
        SCOPED_TRACE(size.width());
        // The view's shape changes between the rounds, because a turn worked out in clip space
        // instead of pixels would stretch the text by the aspect ratio.
        widget = makeShownWidget(size.width(), size.height());
        const QRect turned = litBounds(renderText("HELLOWORLD", 0x14, true, 90));
        EXPECT_NEAR(turned.height(), upright.width(), 2);
        EXPECT_NEAR(turned.width(), upright.height(), 2);
    }
}

TEST_F(OpenGLWidgetPainterTest, TextAnchorGoesThroughTheProjection)
{
    widget->scale(1, 1, 1, true);
    // Half a clip-space unit is a quarter of the width, so the centre moves from 200 to 300.
    widget->translate(0.5f, 0, 0, true);
    const QRect bounds = litBounds(renderText("HELLO", 0x14, false));
    EXPECT_NEAR(bounds.center().x(), CentreX + Width / 4, 2);
}

TEST_F(OpenGLWidgetPainterTest, CharactersWithoutAGlyphAreDrawnAsQuestionMarks)
{
    struct Case
    {
        const char* name;
        std::string text;
        std::string shownAs;
    };
    // Some literals are split in two because a hex escape takes in all hex digits after it:
    // written in one piece, "\xa9B" would be a single number and not a byte and a letter.
    const std::vector<Case> cases = {
        {"control character", "\x01", "?"},
        {"tilde, just past the atlas", "~", "?"},
        {"delete", "\x7f", "?"},
        {"byte 255", "\xff", "?"},
        {"two-byte UTF-8 sequence is one mark",
            "A\xc3\xa9"
            "B",
            "A?B"},
        {"three-byte UTF-8 sequence is one mark", "\xe2\x82\xac", "?"},
        {"stray continuation bytes each get a mark", "\x80\x80", "??"},
        {"cut-off sequence",
            "\xc3"
            "A",
            "?A"},
        {"line feed", "a\nb", "a?b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage drawn = renderText(c.text);
        EXPECT_FALSE(litBounds(drawn).isEmpty());
        // Whole pictures are compared, so the marks must match in number and place as well as in
        // shape. For the cut-off sequence this means one mark with the 'A' after it still drawn.
        EXPECT_EQ(drawn, renderText(c.shownAs));
    }
}

TEST_F(OpenGLWidgetPainterTest, EveryByteValueDrawsWithinTheAtlas)
{
    std::string everyByte;
    // The counter is an int because an unsigned char does not go below zero and the loop would not
    // end. The zero byte comes last, and std::string keeps it as part of the text.
    for (int value = 255; value >= 0; --value) {
        everyByte.push_back(static_cast<char>(value));
    }
    const QImage drawn = renderText(everyByte, 0x14);
    EXPECT_FALSE(litBounds(drawn).isEmpty());
}

TEST_F(OpenGLWidgetPainterTest, EmptyTextDrawsNothing)
{
    EXPECT_TRUE(litBounds(renderText("")).isEmpty());
}

// --- Fonts --------------------------------------------------------------------------------------------------------

TEST_F(OpenGLWidgetPainterTest, FontsAreRegisteredOncePerFontAndColour)
{
    // The painter belongs to the view, so the reference holds as long as the fixture keeps this
    // view.
    OpenGLWidgetPainter& painter = *widget->getPainter();
    widget->makeCurrent();
    EXPECT_EQ(painter.getCurrentFont(), 0);
    EXPECT_FALSE(painter.setFont(1));
    // Adding the font the painter starts with returns its number instead of making a second atlas.
    EXPECT_EQ(painter.addFont(QFont("Verdana", 14), QColor("white")), 0);

    const QFont large("DejaVu Sans", 28);
    const int yellow = painter.addFont(large, QColor(255, 255, 0));
    EXPECT_EQ(yellow, 1);
    // Adding a font does not select it; that takes setFont.
    EXPECT_EQ(painter.getCurrentFont(), 0);
    // Alpha is not part of the key, so this is the same yellow, while one step of blue on the next
    // line makes a new font.
    EXPECT_EQ(painter.addFont(large, QColor(255, 255, 0, 100)), yellow);
    EXPECT_EQ(painter.addFont(large, QColor(255, 255, 1)), 2);
    EXPECT_TRUE(painter.setFont(yellow));
    // Valid numbers are 0 to 2 by now. A refused number leaves the current font as it was, which
    // the check after these two confirms.
    EXPECT_FALSE(painter.setFont(-1));
    EXPECT_FALSE(painter.setFont(3));
    EXPECT_EQ(painter.getCurrentFont(), yellow);
    widget->doneCurrent();

    const QImage drawn = renderText("HELLO", 0x14);
    const QRect bounds = litBounds(drawn);
    EXPECT_NEAR(bounds.width(), QFontMetrics(large).boundingRect("HELLO").width(), 3);
    // One pixel inside the left edge, at mid-height, lies in the stem of the 'H'. Yellow on black
    // keeps red and green equal and blue at zero however much of the pixel the ink covers, so the
    // check does not depend on antialiasing.
    const QRgb inside = drawn.pixel(bounds.left() + 1, bounds.center().y());
    EXPECT_EQ(qBlue(inside), 0);
    EXPECT_EQ(qRed(inside), qGreen(inside));
}

// --- Lines and circles --------------------------------------------------------------------------------------------

TEST_F(OpenGLWidgetPainterTest, LinesAreSegmentsOpenOrClosedPolylines)
{
    // A square from (-0.5, 0.5) to (0.5, -0.5): its sides' midpoints on screen.
    const QPoint top(CentreX, Height / 4);
    const QPoint right(3 * Width / 4, CentreY);
    const QPoint bottom(CentreX, 3 * Height / 4);
    const QPoint left(Width / 4, CentreY);
    // The corners run clockwise from the top left. Taken in pairs they give the top and the bottom
    // side, taken as a chain they add the right side, and closing the chain adds the left.
    const std::vector<float> square = {-0.5f, 0.5f, 0.5f, 0.5f, 0.5f, -0.5f, -0.5f, -0.5f};
    struct Case
    {
        const char* name;
        std::vector<float> xy;
        bool connected;
        bool closed;
        std::vector<QPoint> lit;
        std::vector<QPoint> dark;
    };
    // Values count in pairs of x and y. Five of them make two points and a spare that is dropped;
    // three make one point, which is not enough for a line.
    const std::vector<Case> cases = {
        {"separate segments", square, false, false, {top, bottom}, {left, right}},
        {"closed ignored for segments", square, false, true, {top, bottom}, {left, right}},
        {"open polyline", square, true, false, {top, right, bottom}, {left}},
        {"closed polyline", square, true, true, {top, right, bottom, left}, {}},
        {"odd last value ignored", {-0.5f, 0.5f, 0.5f, 0.5f, 0.5f}, true, false, {top}, {left, right, bottom}},
        {"single point draws nothing", {-0.5f, 0.5f, 0.7f}, false, false, {}, {top, left}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage drawn = render([&](GLTestWidget&, OpenGLWidgetPainter& painter) {
            painter.drawLines(c.xy, 1, QColor(255, 128, 0), true, c.connected, c.closed);
        });
        for (const QPoint& p : c.lit) {
            EXPECT_TRUE(isLitNear(drawn, p.x(), p.y())) << p.x() << "," << p.y();
        }
        for (const QPoint& p : c.dark) {
            // The same one-pixel tolerance as for lit points makes this stricter: nothing near the
            // point may be lit either.
            EXPECT_FALSE(isLitNear(drawn, p.x(), p.y())) << p.x() << "," << p.y();
        }
        // Without lit pixels the bounds are empty and there is no line to take a colour from.
        if (!c.lit.empty()) {
            EXPECT_EQ(drawn.pixel(litBounds(drawn).topLeft()), qRgb(255, 128, 0));
        }
    }
}

TEST_F(OpenGLWidgetPainterTest, LineWidthIsInPixelsAndTheCallersWidthIsRestored)
{
    GLfloat widthAfter = 0;
    const QImage drawn = render([&](GLTestWidget& w, OpenGLWidgetPainter& painter) {
        // Stands for a width the caller has set. It is read back inside the same paint, directly
        // after the draw, so nothing else can have changed it in between.
        w.gl().glLineWidth(3.0f);
        painter.drawLine(-0.5f, 0.1f, 0.5f, 0.1f, 5, Qt::white, true);
        w.gl().glGetFloatv(GL_LINE_WIDTH, &widthAfter);
    });
    EXPECT_EQ(litBounds(drawn).height(), 5);
    EXPECT_NEAR(litBounds(drawn).width(), Width / 2, 1);
    EXPECT_EQ(widthAfter, 3.0f);
}

TEST_F(OpenGLWidgetPainterTest, LinesGoThroughTheProjectionUnlessRaw)
{
    // The scale halves the segment to -0.25 to 0.25 and the translation then moves it to 0.25 to
    // 0.75, which is pixel 250 to 350. Were the translation scaled too, it would end at 300.
    widget->scale(0.5f, 1, 1, true);
    widget->translate(0.5f, 0, 0, true);
    for (bool raw : {false, true}) {
        SCOPED_TRACE(raw);
        const QRect bounds = litBounds(render([&](GLTestWidget&, OpenGLWidgetPainter& painter) {
            painter.drawLine(-0.5f, 0.0f, 0.5f, 0.0f, 1, Qt::white, raw);
        }));
        // Through the view the segment is halved and moved a quarter of the width to the right.
        EXPECT_NEAR(bounds.left(), raw ? Width / 4 : 250, 1);
        EXPECT_NEAR(bounds.right(), raw ? 3 * Width / 4 : 350, 1);
    }
}

TEST_F(OpenGLWidgetPainterTest, CircleIsRoundOnScreenWhenTheViewsScaleMatchesItsAspect)
{
    // Twice as wide as high, so a circle that ignored the aspect would come out as an ellipse.
    widget = makeShownWidget(400, 200);
    struct Case
    {
        const char* name;
        Vec3<float> scale;
        Vec3<float> translation;
        QPointF centre;
        QSize size;
        QPoint middle;
    };
    // The radius of 0.5 is 50 pixels down in these cases, and the width follows the ratio of the x
    // scale to the y scale: 0.5 / 1 and 2 / 4 both give 100 pixels across, 1 / 1 gives 200. A
    // centre at 0.5 lies at pixel 300.
    const std::vector<Case> cases = {
        {"isotropic view: round", {0.5f, 1, 1}, {0, 0, 0}, {0, 0}, {100, 100}, {200, 100}},
        {"translation does not move it", {0.5f, 1, 1}, {0.5f, 0.5f, 0}, {0, 0}, {100, 100}, {200, 100}},
        {"centre in clip space", {0.5f, 1, 1}, {0, 0, 0}, {0.5, 0}, {100, 100}, {300, 100}},
        {"unit scale: as wide in clip units as high", {1, 1, 1}, {0, 0, 0}, {0, 0}, {200, 100}, {200, 100}},
        {"stretched view", {2, 4, 1}, {0, 0, 0}, {0, 0}, {100, 100}, {200, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The sizes expected for later cases hold because a call with true replaces the former
        // scale or translation instead of adding to it.
        widget->scale(c.scale.x, c.scale.y, c.scale.z, true);
        widget->translate(c.translation.x, c.translation.y, c.translation.z, true);
        const QImage drawn = render(
            [&](GLTestWidget&, OpenGLWidgetPainter& painter) { painter.drawCircle(c.centre, 0.5f, 1, Qt::red); });
        const QRect bounds = litBounds(drawn);
        EXPECT_NEAR(bounds.width(), c.size.width(), 2);
        EXPECT_NEAR(bounds.height(), c.size.height(), 2);
        EXPECT_NEAR(bounds.center().x(), c.middle.x(), 1);
        EXPECT_NEAR(bounds.center().y(), c.middle.y(), 1);
        // The middle stays dark, as the circle is an outline and not a disc.
        EXPECT_FALSE(isLit(drawn, c.middle.x(), c.middle.y()));
        // The outline is closed all the way round.
        for (int degrees = 0; degrees < 360; degrees += 5) {
            const double angle = degrees * M_PI / 180.0;
            const int x = qRound(c.middle.x() + 0.5 * c.size.width() * std::cos(angle));
            // Image rows count downwards while the angle turns upwards, hence the minus.
            const int y = qRound(c.middle.y() - 0.5 * c.size.height() * std::sin(angle));
            EXPECT_TRUE(isLitNear(drawn, x, y)) << degrees << " degrees";
        }
    }
}

// --- Images -------------------------------------------------------------------------------------------------------

TEST_F(OpenGLWidgetPainterTest, ImageCoversOneWidgetPixelPerImagePixelUpright)
{
    widget->scale(1, 1, 1, true);
    widget->translate(0.25f, 0, 0, true);
    const QImage quadrants = makeQuadrants(40, 30);
    for (bool raw : {true, false}) {
        SCOPED_TRACE(raw);
        const QImage drawn = render([&](GLTestWidget&, OpenGLWidgetPainter& painter) {
            // Both rounds draw the same image. With the cache on, the second would reuse the
            // rectangle of the first and land at 100 instead of 150.
            painter.setImageCacheMode(OpenGLWidgetPainter::NoCache);
            painter.drawImage(-0.5f, 0.5f, quadrants, raw);
        });
        // 40 × 30 pixels of a 400 × 300 view are 0.2 × 0.2 clip units; the view moves it by 50 pixels.
        const QRect expected(raw ? 100 : 150, 75, 40, 30);
        // The left edge at -0.5 is pixel 100 and the top at 0.5 is row 75; the translation of 0.25
        // adds 50 pixels unless raw. The bounds match exactly because no quadrant is black.
        EXPECT_EQ(litBounds(drawn), expected);
        // Equality to the pixel also rules out a mirrored or turned picture, as the four quadrants
        // differ in colour.
        EXPECT_EQ(drawn.copy(expected), quadrants);
    }
}

TEST_F(OpenGLWidgetPainterTest, ImageIsStretchedIntoItsRectangle)
{
    const QImage quadrants = makeQuadrants(4, 2);
    const QImage drawn
        = render([&](GLTestWidget&, OpenGLWidgetPainter& painter) { painter.drawImage(-1, 1, 2, 2, quadrants, true); });
    // Each corner shows its own quadrant, so the four image pixels across and two down cover the
    // 400 × 300 view fully.
    EXPECT_EQ(drawn.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(drawn.pixel(Width - 1, 0), qRgb(0, 255, 0));
    EXPECT_EQ(drawn.pixel(0, Height - 1), qRgb(0, 0, 255));
    EXPECT_EQ(drawn.pixel(Width - 1, Height - 1), qRgb(255, 255, 255));
    // The pixels on both sides of the centre have pure colours: an enlarged image keeps hard edges
    // and does not blend across them.
    EXPECT_EQ(drawn.pixel(CentreX - 1, CentreY - 1), qRgb(255, 0, 0));
    EXPECT_EQ(drawn.pixel(CentreX, CentreY), qRgb(255, 255, 255));
}

namespace {

// A 33-pixel-wide picture: no row of it is a multiple of 4 bytes long in 1- or 3-byte formats.
constexpr int OddWidth = 33;
constexpr int OddHeight = 5;

// The channels follow different formulas in x and y, so swapped channels, a shifted row or a wrong
// row length change the picture. The remainder keeps the values within a byte.
QRgb oddPattern(int x, int y)
{
    return qRgb((x * 7 + y * 40) % 256, (x * 3 + 100) % 256, (y * 50 + x) % 256);
}

int greyPattern(int x, int y)
{
    return (x * 7 + y * 40) % 256;
}

// Wraps bytes laid out with the given stride, as frames handed over from a camera or a decoder are.
QImage wrapRows(std::vector<uchar>& storage, int stride, QImage::Format format, int bytesPerPixel)
{
    // The image returned below points into this storage without copying it. The caller has to keep
    // the storage alive and be done with the previous image before calling again, as this
    // overwrites its pixels.
    storage.assign(static_cast<std::size_t>(stride * OddHeight), 0);
    for (int y = 0; y < OddHeight; ++y) {
        for (int x = 0; x < OddWidth; ++x) {
            // Rows start a stride apart, which may be more than their pixels take; the spare bytes
            // at the end stay zero.
            uchar* pixel = storage.data() + y * stride + x * bytesPerPixel;
            const QRgb colour = oddPattern(x, y);
            if (bytesPerPixel == 1) {
                pixel[0] = static_cast<uchar>(greyPattern(x, y));
            } else {
                pixel[0] = static_cast<uchar>(qRed(colour));
                pixel[1] = static_cast<uchar>(qGreen(colour));
                pixel[2] = static_cast<uchar>(qBlue(colour));
            }
        }
    }
    return QImage(storage.data(), OddWidth, OddHeight, stride, format);
}

QImage oddImage(QImage::Format format)
{
    // Built as 32-bit first, then converted, so the formats start from the same pixels. Qt lays
    // out the rows of the result itself, unlike in wrapRows.
    QImage image(OddWidth, OddHeight, QImage::Format_RGB32);
    for (int y = 0; y < OddHeight; ++y) {
        for (int x = 0; x < OddWidth; ++x) {
            image.setPixel(x, y, oddPattern(x, y));
        }
    }
    return image.convertToFormat(format);
}

// A grey byte has to arrive as the same value in red, green and blue.
QImage expectedGrey()
{
    QImage image(OddWidth, OddHeight, QImage::Format_RGB32);
    for (int y = 0; y < OddHeight; ++y) {
        for (int x = 0; x < OddWidth; ++x) {
            const int grey = greyPattern(x, y);
            image.setPixel(x, y, qRgb(grey, grey, grey));
        }
    }
    return image;
}

} // namespace

TEST_F(OpenGLWidgetPainterTest, ImagesOfEveryRowLayoutArriveUnsheared)
{
    std::vector<uchar> storage;
    struct Case
    {
        const char* name;
        // Made only when its turn comes: the wrapped images share one storage, and making them all
        // beforehand would leave them with the bytes of the last.
        std::function<QImage()> make;
        QImage expected;
    };
    const QImage colour = oddImage(QImage::Format_RGB32);
    // A row of 33 RGB pixels is 99 bytes. Six spare bytes are two whole pixels, but two spare
    // bytes are neither a whole number of pixels nor padding to a multiple of four, so GL's row
    // length and alignment settings cannot describe 101 bytes. The indexed case expects the
    // colours left after Qt has reduced them to a palette.
    const std::vector<Case> cases = {
        {"32-bit", [] { return oddImage(QImage::Format_RGB32); }, colour},
        {"32-bit with alpha", [] { return oddImage(QImage::Format_ARGB32); }, colour},
        {"32-bit premultiplied", [] { return oddImage(QImage::Format_ARGB32_Premultiplied); }, colour},
        {"byte-ordered RGBA", [] { return oddImage(QImage::Format_RGBA8888); }, colour},
        {"RGB, rows padded to 4 bytes", [] { return oddImage(QImage::Format_RGB888); }, colour},
        {"RGB, rows packed tightly", [&] { return wrapRows(storage, OddWidth * 3, QImage::Format_RGB888, 3); }, colour},
        {"RGB, rows with spare pixels", [&] { return wrapRows(storage, OddWidth * 3 + 6, QImage::Format_RGB888, 3); },
            colour},
        {"RGB, rows with an odd spare byte",
            [&] { return wrapRows(storage, OddWidth * 3 + 2, QImage::Format_RGB888, 3); }, colour},
        {"grey, rows padded to 4 bytes", [&] { return wrapRows(storage, 36, QImage::Format_Grayscale8, 1); },
            expectedGrey()},
        {"grey, rows packed tightly", [&] { return wrapRows(storage, OddWidth, QImage::Format_Grayscale8, 1); },
            expectedGrey()},
        {"indexed, converted", [] { return oddImage(QImage::Format_RGB32).convertToFormat(QImage::Format_Indexed8); },
            oddImage(QImage::Format_RGB32)
                .convertToFormat(QImage::Format_Indexed8)
                .convertToFormat(QImage::Format_RGB32)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage image = c.make();
        const QImage drawn = render([&](GLTestWidget&, OpenGLWidgetPainter& painter) {
            painter.setImageCacheMode(OpenGLWidgetPainter::NoCache);
            painter.drawImage(-1, 1, image, true);
        });
        // The image is drawn from the top-left corner at one pixel each, so this part of the view
        // should equal it exactly.
        EXPECT_EQ(drawn.copy(0, 0, OddWidth, OddHeight), c.expected);
    }
}

TEST_F(OpenGLWidgetPainterTest, ImagesBlendByTheirStraightAlpha)
{
    QImage straight(4, 4, QImage::Format_ARGB32);
    // Half-transparent red over black gives 255 * 128 / 255 = 128. The premultiplied form already
    // holds 128 as its red, and multiplying by alpha a second time would give about 64.
    straight.fill(QColor(255, 0, 0, 128));
    const QImage premultiplied = straight.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (const QImage& image : {straight, premultiplied}) {
        SCOPED_TRACE(image.format());
        const QImage drawn
            = render([&](GLTestWidget&, OpenGLWidgetPainter& painter) { painter.drawImage(-1, 1, image, true); });
        EXPECT_NEAR(qRed(drawn.pixel(1, 1)), 128, 2);
        EXPECT_EQ(qGreen(drawn.pixel(1, 1)), 0);
    }
}

namespace {

// Noise in every channel: neighbouring texels differ, so any other filter or sample position changes pixels.
QImage makeNoise(int width, int height, QImage::Format format, bool translucent = false)
{
    QImage image(width, height, QImage::Format_ARGB32);
    // The seed depends on the size alone, so images of one size start from the same colours in
    // each format and each run.
    quint32 state = static_cast<quint32>(width * 7919 + height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The unsigned product wraps at 32 bits, which the generator counts on. The colours
            // come from the upper three bytes, as the low bits of such a generator repeat after
            // short periods.
            state = state * 1664525u + 1013904223u;
            // Runs from clear at the left edge to opaque at the right, so one image covers the
            // whole range of alpha. The maximum avoids a division by zero for an image one pixel
            // wide.
            const int alpha = translucent ? x * 255 / std::max(width - 1, 1) : 255;
            image.setPixel(x, y,
                qRgba(static_cast<int>(state >> 24), static_cast<int>((state >> 16) & 0xFFu),
                    static_cast<int>((state >> 8) & 0xFFu), alpha));
        }
    }
    return image.convertToFormat(format);
}

// An image and its rectangle in clip-space units: x and y are the top-left corner, and as y points
// up, the image reaches down to y - h.
struct PlacedImage
{
    QImage image;
    float x;
    float y;
    float w;
    float h;
};

// How images were drawn before the painter chose filters, blending and uploads by the image: a fresh texture of the
// image's straight colours that GL filters linearly where it shrinks and nearest where it grows, always blended by
// alpha, with the painter's own shader and geometry.
class PlainImageDraw
{
public:
    // Needs a current GL context, because it compiles and links the shaders at once.
    explicit PlainImageDraw(QOpenGLFunctions& gl)
        : gl(gl)
    {
        const QString folder = QStringLiteral(":/corvane-gui/shaders/OpenGLWidget/Image/");
        program.addShaderFromSourceFile(QOpenGLShader::Vertex, folder + QStringLiteral("VertexShader.glsl"));
        program.addShaderFromSourceFile(QOpenGLShader::Fragment, folder + QStringLiteral("FragmentShader.glsl"));
        // Locations take effect at linking, so they have to be bound before it. The numbers are
        // those that draw() enables and points at its buffer.
        program.bindAttributeLocation("aPosition", 0);
        program.bindAttributeLocation("aTextureCoords", 1);
        ready = program.link();
    }

    bool isReady() const { return ready; }

    void draw(const PlacedImage& placed, const QMatrix4x4& projection)
    {
        // Brings formats of all kinds to straight 32-bit colours. Rows are then whole multiples of
        // four bytes, which fits GL's default unpack alignment.
        const QImage straight = placed.image.convertToFormat(QImage::Format_ARGB32);
        GLuint texture = 0;
        gl.glGenTextures(1, &texture);
        gl.glActiveTexture(GL_TEXTURE0);
        gl.glBindTexture(GL_TEXTURE_2D, texture);
        // GL's default for shrinking expects mipmaps, and without them the texture would not be
        // complete. Hence a filter that uses the base level alone.
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, straight.width(), straight.height(), 0, GL_BGRA, GL_UNSIGNED_BYTE,
            straight.constBits());

        // Two triangles over the unit square, each vertex as x, y and then the texture's two
        // coordinates. The lower edge, y = 0, takes texture row 1, because the upload puts the
        // image's first row at 0 and the picture would otherwise stand on its head.
        const std::array<float, 24> square = {0, 0, 0, 1, 1, 0, 1, 1, 0, 1, 0, 0, 0, 1, 0, 0, 1, 1, 1, 0, 1, 0, 1, 1};
        GLuint buffer = 0;
        gl.glGenBuffers(1, &buffer);
        gl.glBindBuffer(GL_ARRAY_BUFFER, buffer);
        gl.glBufferData(GL_ARRAY_BUFFER, sizeof(square), square.data(), GL_STATIC_DRAW);
        QMatrix4x4 matrix = projection;
        // Moves the square's origin to the lower-left corner, which lies h below the given y,
        // before scaling it to the image's size. For a top at 1 and a height of 2 the square
        // starts at -1.
        matrix.translate(placed.x, placed.y - placed.h);
        matrix.scale(placed.w, placed.h);
        program.bind();
        program.setUniformValue("projection", matrix);
        program.setUniformValue("texture", 0);
        gl.glEnableVertexAttribArray(0);
        gl.glEnableVertexAttribArray(1);
        gl.glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
        // With a buffer bound, the pointer is an offset in bytes: the texture coordinates start
        // after two floats.
        gl.glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), reinterpret_cast<void*>(8));
        gl.glEnable(GL_BLEND);
        gl.glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        gl.glDrawArrays(GL_TRIANGLES, 0, 6);
        gl.glDisable(GL_BLEND);
        gl.glDisableVertexAttribArray(1);
        gl.glDisableVertexAttribArray(0);
        // The rest unbinds before it deletes, so the painter's own draws that follow in the same
        // context start without this program, buffer or texture.
        program.release();
        gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
        gl.glDeleteBuffers(1, &buffer);
        gl.glBindTexture(GL_TEXTURE_2D, 0);
        gl.glDeleteTextures(1, &texture);
    }

private:
    QOpenGLFunctions& gl;
    QOpenGLShaderProgram program;
    bool ready = false;
};

// A background that blending would show through, unlike the test view's black.
void clearToSlate(QOpenGLFunctions& gl)
{
    // The view has already cleared to black when a step runs; this replaces it with a colour in
    // which each channel is neither zero nor full.
    gl.glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
    gl.glClear(GL_COLOR_BUFFER_BIT);
}

} // namespace

// Draws the same list of images once with the reference and once with the painter, over the same
// background and through the same projection, so the two pictures can be compared for equality.
class OpenGLWidgetPainterImageTest : public OpenGLWidgetPainterTest
{
protected:
    QImage renderPlain(const std::vector<PlacedImage>& images)
    {
        bool ready = false;
        const QImage drawn = render([&](GLTestWidget& w, OpenGLWidgetPainter&) {
            clearToSlate(w.gl());
            // Made and destroyed inside the step, while the view's context is current.
            PlainImageDraw plain(w.gl());
            ready = plain.isReady();
            for (const PlacedImage& placed : images) {
                plain.draw(placed, w.getCurrentProjection());
            }
        });
        // A non-fatal check, as a fatal one cannot be used in a function that returns a value.
        // Without it, a reference whose shaders failed would show up only as a puzzling difference
        // in pixels.
        EXPECT_TRUE(ready);
        return drawn;
    }

    QImage renderWithPainter(const std::vector<PlacedImage>& images, OpenGLWidgetPainter::ImageCacheMode mode)
    {
        return render([&](GLTestWidget& w, OpenGLWidgetPainter& painter) {
            clearToSlate(w.gl());
            // The mode stays with the painter after this paint, so it is set again for each
            // render.
            painter.setImageCacheMode(mode);
            for (const PlacedImage& placed : images) {
                // Not raw, because the reference multiplies by the view's current projection.
                painter.drawImage(placed.x, placed.y, placed.w, placed.h, placed.image, false);
            }
        });
    }

    // Pixels of a view of the fixture's size, in clip-space units.
    static float across(double pixels) { return static_cast<float>(pixels * 2.0 / Width); }
    // A clip-space axis spans two units, so 30 pixels down are 30 * 2 / 300 = 0.2. The origin is
    // the middle of the view, which is why the cases use negative pixels.
    static float down(double pixels) { return static_cast<float>(pixels * 2.0 / Height); }
};

// Filters and blending are chosen per draw where GL's own choice is known beforehand; the pixels must be the ones the
// plain draw gives, at every scale, on and off the pixel grid, turned or not, in every format.
TEST_F(OpenGLWidgetPainterImageTest, ImagesLookAsThePlainDrawShowsThemAtEveryScaleAndTurn)
{
    struct View
    {
        // Applied alike to x and y, then combined with the rotation in degrees.
        float zoom;
        float rotation;
    };
    struct Case
    {
        const char* name;
        View view;
        // Top-left corner and size in pixels.
        double x;
        double y;
        double w;
        double h;
    };
    // Odd sizes, so halves, thirds and turns put texture samples off the centres of the image's
    // pixels.
    constexpr int ImageWidth = 97;
    constexpr int ImageHeight = 61;
    // What counts is the size on screen: through a zoom of 2, half the size gives 97 × 61 pixels
    // again, one to one. One case shrinks across and grows down, where a single choice made from
    // one axis would be wrong for the other.
    const std::vector<Case> cases = {
        {"one to one", {1, 0}, -120, 90, ImageWidth, ImageHeight},
        {"one to one, upside down", {1, 180}, -120, 90, ImageWidth, ImageHeight},
        {"one to one, half a pixel off the grid", {1, 0}, -119.5, 90.5, ImageWidth, ImageHeight},
        {"one to one through a zoom", {2, 0}, -60, 45, ImageWidth / 2.0, ImageHeight / 2.0},
        {"enlarged", {1, 0}, -150, 140, ImageWidth * 2.6, ImageHeight * 2.3},
        {"shrunk by a third", {1, 0}, -100, 100, ImageWidth / 1.5, ImageHeight / 1.5},
        {"shrunk three times, upside down", {1, 180}, -30, 30, ImageWidth / 3.0, ImageHeight / 3.0},
        {"shrunk across, enlarged down", {1, 0}, -100, 140, ImageWidth / 2.0, ImageHeight * 4.0},
        {"shrunk, a quarter turn", {1, 90}, -60, 60, ImageWidth / 1.3, ImageHeight / 1.3},
        {"enlarged, turned by 30 degrees", {1, 30}, -100, 80, ImageWidth * 1.6, ImageHeight * 1.6},
        {"one to one, turned by 30 degrees", {1, 30}, -50, 40, ImageWidth, ImageHeight},
    };
    const std::vector<std::pair<const char*, QImage>> images = {
        {"32-bit", makeNoise(ImageWidth, ImageHeight, QImage::Format_RGB32)},
        {"24-bit", makeNoise(ImageWidth, ImageHeight, QImage::Format_RGB888)},
        {"translucent", makeNoise(ImageWidth, ImageHeight, QImage::Format_ARGB32, true)},
        {"grey", makeNoise(ImageWidth, ImageHeight, QImage::Format_Grayscale8)},
    };
    for (const Case& c : cases) {
        widget->scale(c.view.zoom, c.view.zoom, 1, true);
        widget->rotate(c.view.rotation, true);
        for (const auto& [format, image] : images) {
            const PlacedImage placed {image, across(c.x), down(c.y), across(c.w), down(c.h)};
            // Drawn once and used for both cache modes, since the reference knows no cache.
            const QImage expected = renderPlain({placed});
            for (auto mode : {OpenGLWidgetPainter::NoCache, OpenGLWidgetPainter::CacheByImageKey}) {
                SCOPED_TRACE(
                    std::string(c.name) + ", " + format + (mode == OpenGLWidgetPainter::NoCache ? "" : ", cached"));
                // A copy is a new image to the cache, which keeps the rectangle an image was first drawn in.
                const PlacedImage fresh {image.copy(), placed.x, placed.y, placed.w, placed.h};
                EXPECT_EQ(renderWithPainter({fresh}, mode), expected);
            }
        }
    }
}

// Uncached images share one texture that is refilled while size and format stay and made anew when they change; each
// draw must show its own image, also when several are drawn in one frame.
TEST_F(OpenGLWidgetPainterImageTest, UncachedImagesShowThemselvesWhateverCameBefore)
{
    // Large enough to be converted in several bands.
    const QImage rgb = makeNoise(301, 290, QImage::Format_RGB32);
    const QImage packed = makeNoise(301, 290, QImage::Format_RGB888);
    const QImage translucent = makeNoise(301, 290, QImage::Format_ARGB32, true);
    const QImage grey = makeNoise(301, 290, QImage::Format_Grayscale8);
    const QImage byteOrdered = makeNoise(301, 290, QImage::Format_RGBA8888);
    const QImage small = makeNoise(40, 30, QImage::Format_RGB32);
    const QImage smallTranslucent = makeNoise(40, 30, QImage::Format_ARGB32, true);
    // Covers the whole view, while the next helper gives a rectangle of 100 × 75 pixels, small
    // enough for two side by side.
    const auto whole = [](const QImage& image) { return PlacedImage {image, -1, 1, 2, 2}; };
    const auto at = [](const QImage& image, float x) { return PlacedImage {image, x, 0.5f, 0.5f, 0.5f}; };
    // The order matters, as each entry is a step from the one before: a new size, the same size
    // with another format, alpha coming and going, and two images within one paint. View and
    // painter stay the same throughout.
    const std::vector<std::pair<const char*, std::vector<PlacedImage>>> frames = {
        {"first image", {whole(small)}},
        {"larger, and converted", {whole(packed)}},
        {"same size and storage, now with alpha", {whole(translucent)}},
        {"same size, opaque again", {whole(rgb)}},
        {"same size, another format", {whole(grey)}},
        {"same size, yet another format", {whole(byteOrdered)}},
        {"smaller again", {whole(small)}},
        {"two images in one frame", {at(small, -0.9f), at(smallTranslucent, 0.1f)}},
        {"two sizes in one frame", {at(rgb, -0.9f), at(small, 0.1f)}},
    };
    for (const auto& [name, images] : frames) {
        SCOPED_TRACE(name);
        EXPECT_EQ(renderWithPainter(images, OpenGLWidgetPainter::NoCache), renderPlain(images));
    }
}

TEST_F(OpenGLWidgetPainterTest, CachedImageKeepsTheRectangleOfItsFirstDraw)
{
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(Qt::green);
    struct Case
    {
        OpenGLWidgetPainter::ImageCacheMode mode;
        QPoint secondAt;
        std::size_t cached;
    };
    // The first draw at -0.95 and 0.96 lands at pixel (10, 6). With the cache the second draw
    // stays there although it asks for the middle; without it the image moves to (200, 150).
    for (const Case& c :
        {Case {OpenGLWidgetPainter::CacheByImageKey, {10, 6}, 1}, Case {OpenGLWidgetPainter::NoCache, {200, 150}, 0}}) {
        SCOPED_TRACE(c.mode);
        // A new view for each mode, so the cache starts out empty.
        widget = makeShownWidget(Width, Height);
        render([&](GLTestWidget&, OpenGLWidgetPainter& painter) {
            painter.setImageCacheMode(c.mode);
            painter.drawImage(-0.95f, 0.96f, image, true);
        });
        const QImage second
            = render([&](GLTestWidget&, OpenGLWidgetPainter& painter) { painter.drawImage(0, 0, image, true); });
        EXPECT_EQ(litBounds(second), QRect(c.secondAt, QSize(20, 20)));
        EXPECT_EQ(widget->getPainter()->getCachedImageCount(), c.cached);
        // Changing the mode keeps what is cached.
        widget->getPainter()->setImageCacheMode(OpenGLWidgetPainter::NoCache);
        EXPECT_EQ(widget->getPainter()->getCachedImageCount(), c.cached);
    }
}

TEST_F(OpenGLWidgetPainterTest, ImageCacheDropsTheLeastRecentlyDrawnImage)
{
    std::vector<QImage> images;
    for (QColor colour : {Qt::red, Qt::green, Qt::blue}) {
        QImage image(10, 10, QImage::Format_RGB32);
        image.fill(colour);
        images.push_back(image);
    }
    const QImage& a = images[0];
    const QImage& b = images[1];
    const QImage& c = images[2];
    const auto drawAt = [](float x, const QImage& image) {
        // The image is captured by value. Such a copy shares its pixels and its key with the
        // original, so the cache sees one image however often it is drawn.
        return [x, image](GLTestWidget&, OpenGLWidgetPainter& painter) { painter.drawImage(x, 1, image, true); };
    };
    widget->makeCurrent();
    // Room for two images and a megabyte. At 10 × 10 pixels the bytes do not matter, so the number
    // of images decides what is dropped.
    widget->getPainter()->setImageCacheLimits(2, 1u << 20);
    widget->doneCurrent();

    render(drawAt(-1, a));
    render(drawAt(-0.5f, b));
    render(drawAt(-1, a)); // a is now more recent than b
    render(drawAt(0, c)); // b goes
    EXPECT_EQ(widget->getPainter()->getCachedImageCount(), 2u);
    // The second place asked for is ignored while the image is cached, so a left edge at 0 shows
    // that it was kept. An image that was dropped takes the new place, 0.5, which is pixel 300.
    EXPECT_EQ(litBounds(render(drawAt(0.5f, a))).left(), 0) << "a keeps its first place";
    EXPECT_EQ(litBounds(render(drawAt(0.5f, b))).left(), 300) << "b starts again where it is drawn now";
}

TEST_F(OpenGLWidgetPainterTest, ImageCacheHoldsNoMoreBytesThanItsLimit)
{
    widget->makeCurrent();
    OpenGLWidgetPainter& painter = *widget->getPainter();
    // 80,000 bytes hold two images of 100 × 100 pixels at four bytes each. The limit of 64 images
    // is out of reach, so the bytes decide.
    painter.setImageCacheLimits(64, 2 * 100 * 100 * 4);
    widget->doneCurrent();
    std::vector<QImage> images(3, QImage(100, 100, QImage::Format_RGB32));
    for (std::size_t i = 0; i < images.size(); ++i) {
        // The three images start as copies that share their pixels. Filling one detaches it and
        // gives it a key of its own; otherwise they would count as one image.
        images[i].fill(QColor(10 * static_cast<int>(i) + 10, 0, 0));
        render([&](GLTestWidget&, OpenGLWidgetPainter& p) { p.drawImage(-1, 1, images[i], true); });
        // The third image pushes one out, so the counts run 1, 2, 2.
        EXPECT_EQ(painter.getCachedImageCount(), std::min<std::size_t>(i + 1, 2));
    }

    // An image larger than the whole budget is still drawn, and pushes out everything else.
    QImage large(200, 200, QImage::Format_RGB32);
    large.fill(Qt::white);
    render([&](GLTestWidget&, OpenGLWidgetPainter& p) { p.drawImage(-1, 1, large, true); });
    // At 160,000 bytes it is over the budget alone, yet the newest image stays cached until
    // something replaces it.
    EXPECT_EQ(painter.getCachedImageCount(), 1u);

    widget->makeCurrent();
    // New limits take effect at once, without a draw, which is why the context is current here.
    painter.setImageCacheLimits(0, 0);
    widget->doneCurrent();
    EXPECT_EQ(painter.getCachedImageCount(), 0u);
}

TEST_F(OpenGLWidgetPainterTest, NullImageDrawsNothing)
{
    const QImage drawn = render([&](GLTestWidget&, OpenGLWidgetPainter& painter) {
        // Both overloads, with and without a size, have to cope with an image that has no pixels,
        // and neither may leave an entry in the cache.
        painter.drawImage(-1, 1, QImage(), true);
        painter.drawImage(-1, 1, 2, 2, QImage(), true);
    });
    EXPECT_TRUE(litBounds(drawn).isEmpty());
    EXPECT_EQ(widget->getPainter()->getCachedImageCount(), 0u);
}

TEST_F(OpenGLWidgetPainterTest, MovingHandsThePaintersStateOver)
{
    widget->makeCurrent();
    OpenGLWidgetPainter& original = *widget->getPainter();
    const int yellow = original.addFont(QFont("DejaVu Sans", 20), Qt::yellow);
    // The painter that is moved from is the view's own, so the view is left with an empty one that
    // the renders below still pass to their steps.
    OpenGLWidgetPainter constructed(std::move(original));
    // Built as a working painter first, so the assignment has to replace state that is already
    // there.
    OpenGLWidgetPainter assigned(*widget);
    assigned = std::move(constructed);
    widget->doneCurrent();

    // One draw of each kind, so a part of the state that did not move along shows up.
    const auto drawEverything = [](OpenGLWidgetPainter& painter) {
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::red);
        painter.drawText(0, 0, 0, "HELLO", 0x14, true);
        painter.drawLine(-1, 0.5f, 1, 0.5f, 1, Qt::red, true);
        painter.drawCircle({0, 0}, 0.5f, 1, Qt::red);
        painter.drawImage(-1, 1, image, true);
    };
    for (OpenGLWidgetPainter* movedFrom : {&original, &constructed}) {
        // The yellow font has gone with the move. The draws that follow must do nothing, rather
        // than use GL objects that now belong to another painter.
        EXPECT_FALSE(movedFrom->setFont(yellow));
        EXPECT_TRUE(
            litBounds(render([&](GLTestWidget&, OpenGLWidgetPainter&) { drawEverything(*movedFrom); })).isEmpty());
    }
    widget->makeCurrent();
    // The number given before the first move is still valid after both moves.
    EXPECT_TRUE(assigned.setFont(yellow));
    widget->doneCurrent();
    EXPECT_FALSE(litBounds(render([&](GLTestWidget&, OpenGLWidgetPainter&) { drawEverything(assigned); })).isEmpty());
    widget->makeCurrent(); // the painter on the stack frees its GL objects in the view's context
}

// --- What the painter leaves behind -------------------------------------------------------------------------------

namespace {

// GL state a caller may have set before painting, which the painter leaves as it found it, and what any of its draws
// leaves behind: none of its program, array buffer or vertex arrays.
struct CallersGlState
{
    // The defaults are those of a new GL context, so a test sets just the fields it wants to
    // differ. The last four are not applied; they state what must be unbound or disabled after
    // drawing.
    bool blendEnabled = false;
    GLint source = GL_ONE;
    GLint destination = GL_ZERO;
    GLint activeUnit = GL_TEXTURE0;
    GLint unitZeroTexture = 0;
    GLint unpackAlignment = 4;
    GLint program = 0;
    GLint arrayBuffer = 0;
    GLint positionsEnabled = GL_FALSE;
    GLint coordinatesEnabled = GL_FALSE;

    // Sets the caller's part, with a texture of its own on unit 0.
    void apply(QOpenGLFunctions& gl)
    {
        blendEnabled ? gl.glEnable(GL_BLEND) : gl.glDisable(GL_BLEND);
        gl.glBlendFunc(static_cast<GLenum>(source), static_cast<GLenum>(destination));
        GLuint texture = 0;
        gl.glGenTextures(1, &texture);
        unitZeroTexture = static_cast<GLint>(texture);
        // The texture is bound on unit 0 before the caller's unit becomes active, since binding
        // acts on the active unit.
        gl.glActiveTexture(GL_TEXTURE0);
        gl.glBindTexture(GL_TEXTURE_2D, texture);
        gl.glActiveTexture(static_cast<GLenum>(activeUnit));
        gl.glPixelStorei(GL_UNPACK_ALIGNMENT, unpackAlignment);
    }

    static CallersGlState read(QOpenGLFunctions& gl)
    {
        CallersGlState state;
        state.blendEnabled = gl.glIsEnabled(GL_BLEND) == GL_TRUE;
        gl.glGetIntegerv(GL_BLEND_SRC_RGB, &state.source);
        gl.glGetIntegerv(GL_BLEND_DST_RGB, &state.destination);
        gl.glGetIntegerv(GL_ACTIVE_TEXTURE, &state.activeUnit);
        gl.glGetIntegerv(GL_UNPACK_ALIGNMENT, &state.unpackAlignment);
        gl.glGetIntegerv(GL_CURRENT_PROGRAM, &state.program);
        gl.glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &state.arrayBuffer);
        gl.glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &state.positionsEnabled);
        gl.glGetVertexAttribiv(1, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &state.coordinatesEnabled);
        // Asking for the texture on unit 0 means making that unit active, so the caller's unit is
        // read beforehand and put back afterwards. Reading thus changes nothing itself.
        gl.glActiveTexture(GL_TEXTURE0);
        gl.glGetIntegerv(GL_TEXTURE_BINDING_2D, &state.unitZeroTexture);
        gl.glActiveTexture(static_cast<GLenum>(state.activeUnit));
        return state;
    }

    // Back to GL's defaults for the next test.
    void undo(QOpenGLFunctions& gl) const
    {
        // The name comes from apply(), so undo() has to be called on the object that was applied
        // and not on one that was read.
        const auto texture = static_cast<GLuint>(unitZeroTexture);
        gl.glActiveTexture(GL_TEXTURE0);
        gl.glBindTexture(GL_TEXTURE_2D, 0);
        gl.glDeleteTextures(1, &texture);
        gl.glDisable(GL_BLEND);
        gl.glBlendFunc(GL_ONE, GL_ZERO);
        gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    }
};

// Compares field by field, so a failure names the piece of state that was changed.
void expectSameState(const CallersGlState& actual, const CallersGlState& expected)
{
    EXPECT_EQ(actual.blendEnabled, expected.blendEnabled);
    EXPECT_EQ(actual.source, expected.source);
    EXPECT_EQ(actual.destination, expected.destination);
    EXPECT_EQ(actual.activeUnit, expected.activeUnit);
    EXPECT_EQ(actual.unitZeroTexture, expected.unitZeroTexture);
    EXPECT_EQ(actual.unpackAlignment, expected.unpackAlignment);
    EXPECT_EQ(actual.program, expected.program);
    EXPECT_EQ(actual.arrayBuffer, expected.arrayBuffer);
    EXPECT_EQ(actual.positionsEnabled, expected.positionsEnabled);
    EXPECT_EQ(actual.coordinatesEnabled, expected.coordinatesEnabled);
}

} // namespace

TEST_F(OpenGLWidgetPainterTest, DrawsLeaveTheCallersGLStateAsTheyFoundIt)
{
    // Rows of 9 bytes, padded to 12 by Qt. With the caller's alignment of 8, GL would step 16
    // bytes from row to row, so the painter has to set an alignment of its own and restore the
    // caller's.
    QImage image(3, 3, QImage::Format_RGB888);
    image.fill(Qt::white);
    for (bool blending : {false, true}) {
        SCOPED_TRACE(blending);
        CallersGlState callers;
        callers.blendEnabled = blending;
        // The factors are unlike the ones for drawing by alpha, so a painter that left its own
        // behind is noticed.
        callers.source = blending ? GL_DST_COLOR : GL_ONE;
        callers.activeUnit = GL_TEXTURE2;
        callers.unpackAlignment = 8;
        CallersGlState after;
        render([&](GLTestWidget& w, OpenGLWidgetPainter& painter) {
            callers.apply(w.gl());
            painter.setImageCacheMode(OpenGLWidgetPainter::NoCache);
            painter.drawText(0, 0, 0, "x", 0, true);
            painter.drawImage(-1, 1, image, true);
            painter.drawLine(-1, 0, 1, 0, 2, Qt::red, true);
            painter.drawCircle({0, 0}, 0.5f, 1, Qt::red);
            // Read in the same step, before Qt goes on with the view. The text comes first and the
            // circle last, so a text run has been ended by the draws after it.
            after = CallersGlState::read(w.gl());
            callers.undo(w.gl());
        });
        expectSameState(after, callers);
    }
}

// Text draws in a row share their GL set-up; the picture is the same as with each draw set up on its own, and the
// caller's state is back once the paint is over, whichever way the paint came about.
TEST_F(OpenGLWidgetPainterTest, TextDrawsInARowDrawTheSameAndLeaveTheCallersStateWhenThePaintEnds)
{
    widget->makeCurrent();
    const int yellow = widget->getPainter()->addFont(QFont("DejaVu Sans", 11), Qt::yellow);
    widget->doneCurrent();
    widget->scale(1, 1, 1, true);
    widget->rotate(30, true);
    // Draws the same labels either in a row or with the run ended after each one. They mix fonts,
    // alignments, turns and raw with projected anchors, all of which a shared set-up has to keep
    // apart.
    const auto drawLabels = [yellow](OpenGLWidgetPainter& painter, bool runs) {
        const auto separately = [&] {
            if (!runs) {
                painter.endTextRun();
            }
        };
        // The labels end with the yellow font selected, and the painter keeps it, so a second call
        // has to go back to the first font.
        painter.setFont(0);
        painter.drawText(-0.8f, 0.8f, 0, "12.5 m", 0, true);
        separately();
        painter.drawText(
            0.2f, 0.3f, 45, "25.0 m", OpenGLWidgetPainter::AlignRight | OpenGLWidgetPainter::AlignTop, false);
        separately();
        painter.drawText(0, -0.5f, -20, "37.5 m", 0x14, true);
        separately();
        // A new font ends the run and starts another with its own atlas.
        painter.setFont(yellow);
        // The tilde and the two-byte degree sign have no glyph, which brings the replacement marks
        // into a run as well.
        painter.drawText(-0.5f, -0.2f, 0, "~50 m\xc2\xb0", 0x14, false);
        separately();
        // No separation after the last label: the run is left open for the end of the paint to
        // close.
        painter.drawText(0.5f, -0.8f, 90, "62.5 m", OpenGLWidgetPainter::AlignHorizontalCentre, true);
    };
    const QImage inOneRun = render([&](GLTestWidget&, OpenGLWidgetPainter& painter) { drawLabels(painter, true); });
    const QImage oneByOne = render([&](GLTestWidget&, OpenGLWidgetPainter& painter) { drawLabels(painter, false); });
    EXPECT_FALSE(litBounds(inOneRun).isEmpty());
    EXPECT_EQ(inOneRun, oneByOne);

    struct Case
    {
        const char* name;
        bool blendEnabled;
        GLenum source;
        GLenum destination;
        bool byRepaint; // a paint event rather than a grab
    };
    const Case cases[] = {
        {"blending off, grabbed", false, GL_ONE, GL_ZERO, false},
        {"blending on, grabbed", true, GL_DST_COLOR, GL_ZERO, false},
        {"blending on, repainted", true, GL_ONE, GL_ONE, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CallersGlState callers;
        callers.blendEnabled = c.blendEnabled;
        callers.source = static_cast<GLint>(c.source);
        callers.destination = static_cast<GLint>(c.destination);
        callers.activeUnit = GL_TEXTURE3;
        // Set directly instead of through render(), because the state is to be read after the
        // paint has ended and not within the step.
        widget->onPaint = [&](GLTestWidget& w, OpenGLWidgetPainter& painter) {
            callers.apply(w.gl());
            drawLabels(painter, true);
        };
        // Either way runs the step, but one comes through a paint event and the other does not,
        // and both have to end the run that is still open.
        if (c.byRepaint) {
            widget->repaint();
        } else {
            widget->grabFramebuffer();
        }
        // The step refers to variables of this round, so it must not stay behind for a later
        // paint.
        widget->onPaint = nullptr;

        widget->makeCurrent();
        // Between apply() and this reading the painter has drawn and the paint has finished, so a
        // run left open would show here as a bound program or enabled vertex arrays.
        expectSameState(CallersGlState::read(widget->gl()), callers);
        callers.undo(widget->gl());
        widget->doneCurrent();
    }
}

TEST(OpenGLWidgetPainterShaders, ViewWhoseShadersDoNotCompileClosesAndDrawsNothing)
{
    // A context whose shading language is older than the painter's shaders: Mesa reads this for each new context.
    struct OlderShadingLanguage
    {
        // Set for the lifetime of the object and put back by the destructor, so a failed assertion
        // that leaves the test early does not pass the older version on to later tests. 120 is the
        // value the test view's header sets at start-up.
        OlderShadingLanguage() { setenv("MESA_GLSL_VERSION_OVERRIDE", "110", 1); }
        ~OlderShadingLanguage() { setenv("MESA_GLSL_VERSION_OVERRIDE", "120", 1); }
    };
    // Not made through makeShownWidget, which waits for the window to be exposed, as this one is
    // expected to close.
    GLTestWidget widget;
    {
        OlderShadingLanguage olderContext;
        widget.resize(100, 100);
        widget.show();
        // Waiting handles events, and so lets the view initialise, fail and close itself.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !widget.isVisible(); }));
    }

    // The set-up hook runs even though the shaders failed, and it runs once.
    EXPECT_EQ(widget.initialiseCount, 1);
    // The view outlives the block above, so painting can still be asked for. Each kind of draw has
    // to do nothing and leave the black background.
    const QImage drawn = widget.render([](GLTestWidget&, OpenGLWidgetPainter& painter) {
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::red);
        painter.drawText(0, 0, 0, "x", 0, true);
        painter.drawLine(-1, 0, 1, 0, 1, Qt::red, true);
        painter.drawCircle({0, 0}, 0.5f, 1, Qt::red);
        painter.drawImage(-1, 1, image, true);
    });
    EXPECT_TRUE(litBounds(drawn).isEmpty());
}
