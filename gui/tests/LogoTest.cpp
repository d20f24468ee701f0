/*
 * Stamps logos onto images through CaptureTools and grabs the logo widgets, then judges the result
 * by the bounds of the drawn pixels and by colours sampled at known points. Expected sizes come
 * from each widget's own SVG size by way of coveringSize, so they follow the artwork, while the
 * sampled points are fixed to it and have to be chosen again if the shapes move. The widgets need
 * a QApplication, even where one is built just to ask for its size.
 */
#include "gui/Tools/CaptureTools.h"
#include "gui/Widgets/Displays/CorvaneLogo.h"
#include "gui/Widgets/Displays/OndrelLogo.h"
#include "gui/Widgets/Displays/TalvexLogo.h"
#include "gui/testing/ImageProbe.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace CorvaneNerith::GUI;
using Testing::boundsOf;
using Testing::isColour;
using Testing::opaqueBounds;
using Tools::CaptureTools;
using Widgets::Displays::CorvaneLogo;
using Widgets::Displays::OndrelLogo;
using Widgets::Displays::TalvexLogo;

namespace {

QImage transparentImage(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, which opaqueBounds could count as drawn.
    image.fill(Qt::transparent);
    return image;
}

// The logo's size in the box: the picture's proportions, covering size × size.
QSize coveringSize(const QSize& picture, int size)
{
    // The shorter side becomes size and the longer one grows past it: a 300 × 120 picture at size
    // 80 gives 200 × 80.
    return picture.scaled(size, size, Qt::KeepAspectRatioByExpanding);
}

// Antialiased edges may leave a border pixel half covered.
void expectNear(const QRect& actual, const QRect& expected)
{
    // Edges are compared one by one, so a logo of the right size in the wrong place fails as well.
    EXPECT_NEAR(actual.left(), expected.left(), 1);
    EXPECT_NEAR(actual.top(), expected.top(), 1);
    EXPECT_NEAR(actual.right(), expected.right(), 1);
    EXPECT_NEAR(actual.bottom(), expected.bottom(), 1);
}

TEST(CaptureTools, StampsTheMakerLogoIntoEachCorner)
{
    const QSize picture = CorvaneLogo().getSvgSize();
    // The positions below take 80 as the logo's height, which holds just for a picture that is not
    // higher than wide, so the test stops here otherwise.
    ASSERT_GT(picture.width(), picture.height());
    const QSize logo = coveringSize(picture, 80);
    EXPECT_EQ(logo.height(), 80);
    EXPECT_EQ(logo.width(), 80 * picture.width() / picture.height());
    const struct
    {
        // A plain int, so that a row can hold -1. Corners 0 to 3 keep 40 pixels from the two
        // nearest edges; 4 and -1 are expected at the origin without that margin.
        int corner;
        QPoint position;
    } cases[] = {
        {0, {40, 40}},
        {1, {1000 - 40 - logo.width(), 40}},
        {2, {40, 600 - 40 - 80}},
        {3, {1000 - 40 - logo.width(), 600 - 40 - 80}},
        {4, {0, 0}},
        {-1, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.corner);
        QImage image = transparentImage(1000, 600);
        CaptureTools::addCorvaneLogo(
            image, Qt::white, Qt::red, static_cast<CaptureTools::Corner>(c.corner), CaptureTools::Medium);
        expectNear(opaqueBounds(image), QRect(c.position, logo));
    }
}

TEST(CaptureTools, StampedLogosKeepTheirProportionsAtOtherSizes)
{
    const struct
    {
        const char* name;
        std::function<void(QImage&)> stamp;
        QSize picture;
        int size;
    } cases[] = {
        {"product logo",
            [](QImage& i) { CaptureTools::addTalvexLogo(i, Qt::white, CaptureTools::TopRight, CaptureTools::Large); },
            TalvexLogo().getSvgSize(), 120},
        {"other product's logo",
            [](QImage& i) { CaptureTools::addOndrelLogo(i, Qt::white, CaptureTools::BottomLeft, CaptureTools::Small); },
            OndrelLogo().getSvgSize(), 40},
        {"size that is no enumerator",
            [](QImage& i) { CaptureTools::addTalvexLogo(i, Qt::white, CaptureTools::TopLeft, CaptureTools::Size(64)); },
            TalvexLogo().getSvgSize(), 64},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QImage image = transparentImage(1000, 600);
        c.stamp(image);
        const QSize logo = coveringSize(c.picture, c.size);
        EXPECT_EQ(std::min(logo.width(), logo.height()), c.size);
        const QRect bounds = opaqueBounds(image);
        // Two opposite edges can each be off by one pixel, hence a tolerance of 2 for a length.
        EXPECT_NEAR(bounds.width(), logo.width(), 2);
        EXPECT_NEAR(bounds.height(), logo.height(), 2);
    }
    QImage untouched = transparentImage(100, 100);
    CaptureTools::addTalvexLogo(untouched, Qt::white, CaptureTools::TopLeft, CaptureTools::Size(0));
    // Size 0 has to leave the image as it was, so no opaque pixel is found and the bounds are
    // null.
    EXPECT_TRUE(opaqueBounds(untouched).isNull());
}

TEST(CaptureTools, ColoursThePartsAndKeepsThePixelsAroundTheShapes)
{
    const QColor backdrop("#102030");
    QImage image(1000, 600, QImage::Format_ARGB32_Premultiplied);
    image.fill(backdrop);
    CaptureTools::addCorvaneLogo(
        image, QColor("#ffffff"), QColor("#ff8000"), CaptureTools::TopLeft, CaptureTools::Medium);
    // Artwork coordinates (120 units high) mapped into the 80-pixel logo at (40, 40).
    const auto at = [](double x, double y) { return QPoint(40 + int(x * 80 / 120), 40 + int(y * 80 / 120)); };
    // The point (9, 60) lands on (46, 80) in the image: 9 × 80 / 120 = 6 and 60 × 80 / 120 = 40,
    // each plus 40.
    EXPECT_TRUE(isColour(image.pixelColor(at(9, 60)), Qt::white)) << "first glyph";
    EXPECT_TRUE(isColour(image.pixelColor(at(143, 28)), Qt::white)) << "first word";
    EXPECT_TRUE(isColour(image.pixelColor(at(46, 60)), QColor("#ff8000"))) << "second glyph";
    EXPECT_TRUE(isColour(image.pixelColor(at(143, 92)), QColor("#ff8000"))) << "second word";
    // Compared exactly, because a place that no shape covers has to keep the backdrop unchanged.
    EXPECT_EQ(image.pixelColor(at(25, 60)), backdrop) << "inside the glyph's ring";
    EXPECT_EQ(image.pixelColor(at(230, 60)), backdrop) << "between the words";
    const QSize logo = coveringSize(CorvaneLogo().getSvgSize(), 80);
    const QRect stamped(QPoint(40, 40), logo);
    // Cutting the changed area to the logo's rectangle, grown by one pixel for soft edges, must
    // not make it smaller; that holds just when nothing outside was touched.
    EXPECT_TRUE(
        boundsOf(image, [&](const QColor& c) { return c != backdrop; }).intersected(stamped.adjusted(-1, -1, 1, 1))
        == boundsOf(image, [&](const QColor& c) { return c != backdrop; }));

    QImage again(1000, 600, QImage::Format_ARGB32_Premultiplied);
    again.fill(backdrop);
    CaptureTools::addCorvaneLogo(
        again, QColor("#ffffff"), QColor("#ff8000"), CaptureTools::TopLeft, CaptureTools::Medium);
    EXPECT_EQ(again, image) << "a second stamp with the same colours draws the same logo";
}

TEST(Logos, PartsShowTheLabelColourUntilColoured)
{
    CorvaneLogo logo;
    logo.setStyleSheet("background: transparent; color: #00ff00;");
    // At this size and a pixel ratio of 1, one image pixel is one artwork unit, so the points
    // below need no mapping.
    logo.setFixedSize(logo.getSvgSize());
    const QPoint firstGlyph(9, 60), secondGlyph(46, 60);
    QImage image = logo.grab().toImage();
    EXPECT_TRUE(isColour(image.pixelColor(firstGlyph), Qt::green));
    EXPECT_TRUE(isColour(image.pixelColor(secondGlyph), Qt::green));

    logo.setCColour(Qt::red);
    logo.setCAndCorvaneColour(Qt::red);
    image = logo.grab().toImage();
    EXPECT_TRUE(isColour(image.pixelColor(firstGlyph), Qt::red));
    EXPECT_TRUE(isColour(image.pixelColor(143, 28), Qt::red));
    // Neither setter reaches the second glyph, which still shows the label's colour.
    EXPECT_TRUE(isColour(image.pixelColor(secondGlyph), Qt::green));
    EXPECT_EQ(logo.contentsMargins(), QMargins(0, 0, 0, 0));
}

TEST(Logos, OneColourLogosFillEveryShape)
{
    TalvexLogo talvex;
    OndrelLogo ondrel;
    for (Widgets::Displays::SvgLabel* logo :
        {static_cast<Widgets::Displays::SvgLabel*>(&talvex), static_cast<Widgets::Displays::SvgLabel*>(&ondrel)}) {
        logo->setStyleSheet("background: transparent;");
        logo->setFixedSize(logo->getSvgSize());
    }
    talvex.setColour(QColor("#ff00ff"));
    ondrel.setColour(QColor("#ff00ff"));
    for (const QImage& image : {talvex.grab().toImage(), ondrel.grab().toImage()}) {
        const QRect drawn = opaqueBounds(image);
        // Red and blue need only be above zero, so half covered edge pixels count as magenta too,
        // while a green part would betray another colour.
        const QRect magenta = boundsOf(
            image, [](const QColor& c) { return c.alpha() > 0 && c.red() > 0 && c.blue() > 0 && c.green() == 0; });
        EXPECT_EQ(drawn, magenta);
        EXPECT_EQ(drawn, QRect(QPoint(0, 0), image.size()));
    }
}

} // namespace
