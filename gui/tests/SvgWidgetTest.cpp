/*
 * Checks how an SVG picture is placed, coloured, copied and repainted by the SvgWidget base, and
 * how SvgButton and SvgLabel take their colours from the theme. Pictures come from temporary
 * files, are drawn into an image or grabbed from a widget that need not be shown, and are judged
 * by single pixels or by the bounding box of matching pixels. The pictures are black on disk while
 * the expected colours are not, so a matching pixel also proves that recolouring took place. Tests
 * that need theme colours use a fixture that styles the shared application and clears that style
 * afterwards.
 */
#include "gui/Widgets/Bases/SvgWidget.h"

#include "gui/Helpers/Widgets/ScalingLogic.h"
#include "gui/Theming/ThemeManager.h"
#include "gui/Widgets/Buttons/SvgButton.h"
#include "gui/Widgets/Displays/SvgLabel.h"
#include "gui/testing/ImageProbe.h"
#include "gui/testing/TemporarySvg.h"

#include <QApplication>
#include <QPainter>
#include <QWidget>
#include <gtest/gtest.h>

using namespace CorvaneNerith::GUI;
using Testing::boundsOf;
using Testing::isColour;
using Testing::opaqueBounds;
using Testing::TemporarySvg;
using Widgets::Bases::SvgWidget;
using Widgets::Buttons::SvgButton;
using Widgets::Displays::SvgLabel;

namespace {

// Twice as wide as high and filled to the edges of its view box, so the bounds of the opaque
// pixels are exactly the box the picture was given.
const QByteArray wideRectangle = R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="10" viewBox="0 0 20 10">
<rect width="20" height="10" fill="#000000"/></svg>)";

// Fills its view box too, so the bounds of the drawn pixels give the picture's box without any
// allowance for blank borders.
const QByteArray fullSquare = R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10" viewBox="0 0 10 10">
<rect width="10" height="10" fill="#000000"/></svg>)";

// A small square in the middle, with a second shape that keeps a colour of its own.
const QByteArray centredSquare = R"(<svg xmlns="http://www.w3.org/2000/svg" width="30" height="30" viewBox="0 0 30 30">
<rect x="10" y="10" width="10" height="10" fill="#000000"/>
<rect id="keep" x="13" y="22" width="4" height="4" fill="#000000"/></svg>)";

// A plain widget with a picture in fixed colours, counting its paints.
class PictureWidget : public QWidget, public SvgWidget
{
public:
    // QWidget stands first among the bases and is therefore constructed before SvgWidget receives
    // this widget.
    PictureWidget()
        : SvgWidget(this)
    {
    }
    // Red occurs in none of the test pictures, so a red pixel can only come from these defaults.
    QColor getDefaultStrokeColour() const override { return Qt::red; }
    QColor getDefaultFillColour() const override { return Qt::red; }
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Counts paints that arrive through the event system. Calls to renderSvg made directly by
        // a test do not pass here and leave the count alone.
        ++paints;
        QPainter painter(this);
        renderSvg(&painter, QRectF(rect()));
    }
};

// Draws the picture without going through a paint event. The size is in image pixels while the
// rectangle is in units before scaling: with a scale of 10, a rectangle 10.9 wide covers 109
// pixels.
QImage renderInto(PictureWidget& widget, QSize size, const QRectF& rectangle, qreal scale = 1.0)
{
    QImage image(size, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so without this fill the opaque bounds could include
    // leftovers that were never drawn.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.scale(scale, scale);
    widget.renderSvg(&painter, rectangle);
    return image;
}

TEST(SvgWidget, KeepsProportionsAndPlacesThePictureByItsAlignments)
{
    TemporarySvg file(wideRectangle);
    PictureWidget widget;
    widget.loadImage(file.file());
    EXPECT_EQ(widget.getSvgSize(), QSize(20, 10));
    // The 20 × 10 picture grows by the factor 5 to 100 × 50 in the square of 100, which leaves 50
    // pixels of height. Centring puts half of them, 25, above the picture, bottom alignment all 50
    // and top alignment none. No width is left over, so x stays 0 for each horizontal alignment. A
    // vertical value outside the enumeration, here 9, places the picture like Top.
    const struct
    {
        SvgWidget::HorizontalAlignment horizontal;
        SvgWidget::VerticalAlignment vertical;
        QRect expected;
    } cases[] = {
        {SvgWidget::HorizontalCentre, SvgWidget::VerticalCentre, QRect(0, 25, 100, 50)},
        {SvgWidget::Left, SvgWidget::Top, QRect(0, 0, 100, 50)},
        {SvgWidget::Right, SvgWidget::Bottom, QRect(0, 50, 100, 50)},
        {SvgWidget::Right, static_cast<SvgWidget::VerticalAlignment>(9), QRect(0, 0, 100, 50)},
    };
    for (const auto& c : cases) {
        widget.setHorizontalAlignment(c.horizontal);
        widget.setVerticalAlignment(c.vertical);
        EXPECT_EQ(opaqueBounds(renderInto(widget, QSize(100, 100), QRectF(0, 0, 100, 100))), c.expected);
    }
    // A rectangle of 120 × 60 has the picture's own proportions, so the factor is 6 in both
    // directions and nothing is left for the alignments to distribute.
    widget.setVerticalAlignment(SvgWidget::Top);
    EXPECT_EQ(opaqueBounds(renderInto(widget, QSize(120, 100), QRectF(0, 0, 120, 60))), QRect(0, 0, 120, 60));
}

TEST(SvgWidget, FractionalRectangleSizesTheBoxInWholePixelsButOffsetsExactly)
{
    TemporarySvg file(fullSquare);
    PictureWidget widget;
    widget.loadImage(file.file());
    // Drawn ten times larger: a box of 10 × 10 at an offset of 0.45 in both directions.
    const QImage image = renderInto(widget, QSize(120, 120), QRectF(0, 0, 10.9, 10.9), 10.0);
    // The spare 0.9 is halved to 0.45, which is 4.5 pixels after scaling, so the square spans 4.5
    // to 104.5. Pixels 4 and 104 are half covered and not fully opaque; pixels 5 to 103 are, which
    // makes 99. Rounding the offset to whole units would move the solid area to start at 0 or 10.
    const QRect solid = boundsOf(image, [](const QColor& c) { return c.alpha() == 255; });
    EXPECT_EQ(solid, QRect(5, 5, 99, 99));
}

TEST(SvgWidget, SettersWithoutAPictureAreForgotten)
{
    TemporarySvg file(fullSquare);
    PictureWidget widget;
    // There is no picture yet to take the colour, and it is not kept for the one loaded next,
    // which therefore appears in the default red.
    widget.setFillColour(Qt::blue, "");
    widget.loadImage(file.file());
    const QImage image = renderInto(widget, QSize(10, 10), QRectF(0, 0, 10, 10));
    EXPECT_TRUE(isColour(image.pixelColor(5, 5), Qt::red));
}

TEST(SvgWidget, UnreadableFileIsReportedAndKeepsThePreviousPicture)
{
    TemporarySvg file(fullSquare);
    PictureWidget widget;
    widget.loadImage(file.file());
    // A Qt message handler is a plain function pointer, so the lambda may not capture anything. A
    // static variable can be reached without capturing.
    static QString debugOutput;
    // The static text survives from one run of the test to the next within the same process, for
    // instance when tests are repeated.
    debugOutput.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& message) { debugOutput += message; });
    widget.loadImage(QFile(":/corvane-icons/General/NoSuchIcon.svg"));
    // The former handler returns before the checks, so messages caused by the checks themselves do
    // not end up in the collected text.
    qInstallMessageHandler(previous);
    // Comparing the whole text also proves that the failed load reported nothing besides this one
    // message.
    EXPECT_EQ(debugOutput, "Could not open SVG file. :/corvane-icons/General/NoSuchIcon.svg");
    // Both the size and the colouring must still be those of the first picture: a load that
    // cleared its state before opening the file would fail here.
    EXPECT_EQ(widget.getSvgSize(), QSize(10, 10));
    EXPECT_TRUE(isColour(renderInto(widget, QSize(10, 10), QRectF(0, 0, 10, 10)).pixelColor(5, 5), Qt::red));
}

TEST(SvgWidget, RepaintsOnlyWhenSomethingChanged)
{
    TemporarySvg file(centredSquare);
    PictureWidget widget;
    widget.resize(30, 30);
    widget.show();
    widget.loadImage(file.file());
    // Showing, resizing and loading may cause several paints. They are worked off here so that the
    // count taken next is a stable starting point.
    QApplication::processEvents();
    const int settled = widget.paints;

    widget.setFillColour(Qt::green, "keep");
    QApplication::processEvents();
    // Exactly one more paint: the change asks for a repaint, which is delivered when the events
    // are processed.
    EXPECT_EQ(widget.paints, settled + 1);
    // Neither call changes anything: the colour is the one just set and the horizontal alignment
    // is already centred by default. The count must therefore stay where it was.
    widget.setFillColour(Qt::green, "keep");
    widget.setHorizontalAlignment(SvgWidget::HorizontalCentre);
    QApplication::processEvents();
    EXPECT_EQ(widget.paints, settled + 1);
    // The square picture fills the 30 × 30 widget, so moving it left looks the same. The repaint
    // depends on the changed setting and not on a visible difference.
    widget.setHorizontalAlignment(SvgWidget::Left);
    QApplication::processEvents();
    EXPECT_EQ(widget.paints, settled + 2);
}

TEST(SvgWidget, ApplyToCopiesPictureOverridesAndAlignmentsOrRemovesThePicture)
{
    TemporarySvg file(centredSquare);
    PictureWidget source;
    source.loadImage(file.file());
    source.setFillColour(Qt::blue, "keep");
    source.setHorizontalAlignment(SvgWidget::Right);
    PictureWidget copy;
    source.applyTo(&copy);
    EXPECT_EQ(copy.getHorizontalAlignment(), SvgWidget::Right);
    const QImage image = renderInto(copy, QSize(30, 30), QRectF(0, 0, 30, 30));
    // Pixel (15, 15) lies in the middle square, which covers 10 to 19 both ways and follows the
    // default colour. Pixel (15, 24) lies in the shape with the id "keep", at x 13 to 16 and y 22
    // to 25, and shows that its override was copied along.
    EXPECT_TRUE(isColour(image.pixelColor(15, 15), Qt::red));
    EXPECT_TRUE(isColour(image.pixelColor(15, 24), Qt::blue));

    // Applying a widget that has no picture takes the picture away from the target, so the
    // rendering has no opaque pixel left.
    PictureWidget empty;
    empty.applyTo(&copy);
    EXPECT_TRUE(opaqueBounds(renderInto(copy, QSize(30, 30), QRectF(0, 0, 30, 30))).isNull());
    // A null target has to be accepted. Nothing is compared here; the call just has to return.
    empty.applyTo(nullptr);
}

// Buttons and labels under the light theme, whose foreground, disabled and accent colours all differ.
class ThemedSvgWidgets : public ::testing::Test
{
protected:
    // The manager styles the application itself, so buttons and labels created by a test
    // afterwards receive the light colours when they are polished.
    void SetUp() override
    {
        manager = std::make_unique<Theming::ThemeManager>(qApp);
        manager->setTheme(Theming::ThemeManager::Light);
    }
    void TearDown() override
    {
        manager.reset();
        // The application object is shared by all tests in the process, so its style sheet is
        // emptied for the tests that expect unthemed widgets.
        qApp->setStyleSheet(QString());
    }
    // Expected colours are read from the manager, so these tests keep working when the values in
    // the theme file change.
    QColor theme(const char* name) const { return manager->getThemeColour(name); }

    std::unique_ptr<Theming::ThemeManager> manager;
};

TEST_F(ThemedSvgWidgets, ButtonIconFollowsNormalPressedCheckedAndDisabledStates)
{
    TemporarySvg file(centredSquare);
    SvgButton button(file.file());
    // Keeps the button at the size given next. With scaling on, a resize makes the button choose
    // its own size, and the pixel positions below would no longer fit.
    button.setScalingMode(SvgButton::NoScaling);
    button.resize(54, 54);
    button.ensurePolished();
    button.setFillColour(Qt::green, "keep");
    // Margins of 4 leave 46 pixels for a picture of 30 units, a factor of about 1.53. The middle
    // square then spans about 19.3 to 34.7 and contains 27, and the "keep" shape spans about 37.7
    // to 43.9 in height and contains 41. Position (6, 27) is beside both shapes, where the
    // button's background shows through.
    const QPoint icon(27, 27);
    const QPoint background(6, 27);
    const QPoint keep(27, 41);

    // The rows run in order on one button and build on each other: "checked and down" relies on
    // the check made before it, and "disabled" first undoes both. A row moved or inserted changes
    // the state in which the later ones start. The button is made checkable before it is checked,
    // because Qt ignores setChecked on a button that is not checkable.
    const struct
    {
        const char* name;
        std::function<void(SvgButton&)> apply;
        const char* iconColour;
        const char* backgroundColour;
    } states[] = {
        {"normal", [](SvgButton&) {}, "@primaryForeground", "@secondaryBackground"},
        {"pressed", [](SvgButton& b) { b.setDown(true); }, "@foregroundAccent", "@accent"},
        {"released", [](SvgButton& b) { b.setDown(false); }, "@primaryForeground", "@secondaryBackground"},
        {"checked", [](SvgButton& b) { b.setCheckable(true), b.setChecked(true); }, "@foregroundAccent", "@accent"},
        {"checked and down", [](SvgButton& b) { b.setDown(true); }, "@foregroundAccent", "@accent"},
        {"disabled", [](SvgButton& b) { b.setDown(false), b.setChecked(false), b.setEnabled(false); },
            "@secondaryForeground", "@secondaryBackground"},
    };
    for (const auto& state : states) {
        SCOPED_TRACE(state.name);
        state.apply(button);
        const QImage image = button.grab().toImage();
        EXPECT_TRUE(isColour(image.pixelColor(icon), theme(state.iconColour)))
            << image.pixelColor(icon).name().toStdString();
        EXPECT_TRUE(isColour(image.pixelColor(background), theme(state.backgroundColour)))
            << image.pixelColor(background).name().toStdString();
        // Colours set for a single element outrank the colours of the state and must survive each
        // recolouring.
        EXPECT_TRUE(isColour(image.pixelColor(keep), Qt::green)) << "an element with its own override";
    }
}

TEST_F(ThemedSvgWidgets, ButtonDrawsItsIconInsideTheFourPixelMargins)
{
    TemporarySvg file(fullSquare);
    SvgButton button(file.file());
    button.setScalingMode(SvgButton::NoScaling);
    button.resize(54, 54);
    const QColor foreground = theme("@primaryForeground");
    const QImage image = button.grab().toImage();
    // The margins of 4 on both sides leave 54 - 8 = 46 pixels, which the square picture fills
    // completely.
    EXPECT_EQ(boundsOf(image, [&](const QColor& c) { return isColour(c, foreground); }), QRect(4, 4, 46, 46));
}

TEST_F(ThemedSvgWidgets, AccentColourLivesInAPropertyTheStyleSheetSets)
{
    SvgButton button;
    // The style sheet reaches the widget when it is polished. Without this call the property would
    // not yet hold the theme's colour.
    button.ensurePolished();
    EXPECT_EQ(button.getAccentForegroundColour(), theme("@foregroundAccent"));
    button.setAccentForegroundColour(Qt::magenta);
    EXPECT_EQ(button.property("svg-button-accentForegroundColour").value<QColor>(), QColor(Qt::magenta));
    // The value may also arrive as text, which the getter must turn into a colour.
    button.setProperty("svg-button-accentForegroundColour", "#102030");
    EXPECT_EQ(button.getAccentForegroundColour(), QColor("#102030"));
    // Setting an invalid QVariant removes a dynamic property, so the getter has nothing to read
    // and gives an invalid colour.
    button.setProperty("svg-button-accentForegroundColour", QVariant());
    EXPECT_FALSE(button.getAccentForegroundColour().isValid());
}

TEST_F(ThemedSvgWidgets, LabelDrawsInItsForegroundColour)
{
    TemporarySvg file(fullSquare);
    SvgLabel label(file.file());
    label.resize(40, 20);
    const QImage image = label.grab().toImage();
    EXPECT_TRUE(isColour(image.pixelColor(20, 10), theme("@primaryForeground")));
    // The square picture takes the full height of 20 and is centred in the width of 40, which
    // leaves 10 pixels at each side. The label adds no margins and paints no background.
    EXPECT_EQ(opaqueBounds(image), QRect(10, 0, 20, 20));
    label.setEnabled(false);
    EXPECT_TRUE(isColour(label.grab().toImage().pixelColor(20, 10), theme("@secondaryForeground")));
}

TEST(SvgButton, PressedWithoutAccentKeepsTheColoursOfItsLastRecolouring)
{
    TemporarySvg file(centredSquare);
    SvgButton button(file.file());
    button.setScalingMode(SvgButton::NoScaling);
    button.resize(54, 54);
    // No theme is active here, so the text colour is known while an accent colour was never set.
    button.setStyleSheet("color: #123456;");
    const QColor before = button.grab().toImage().pixelColor(27, 27);
    // Makes sure that the icon was really recoloured first; otherwise two equal but uncoloured
    // pictures would pass the comparison below.
    EXPECT_TRUE(isColour(before, QColor("#123456")));
    button.setDown(true);
    EXPECT_EQ(button.grab().toImage().pixelColor(27, 27), before);
}

// A picture is coloured when it is first drawn. One first drawn while its colours are none (pressed without an
// accent) shows the colours it had when it was loaded, as if it had been coloured then.
TEST(SvgButton, PressedWithoutAccentBeforeItsFirstPaintShowsTheColoursItWasLoadedIn)
{
    TemporarySvg file(centredSquare);
    SvgButton button;
    button.setScalingMode(SvgButton::NoScaling);
    button.resize(54, 54);
    // The foreground goes into the palette before the picture is loaded, and the button is pressed
    // before it is first grabbed. Grabbing any earlier would draw the picture in the normal state
    // and miss the case.
    QPalette palette = button.palette();
    palette.setColor(button.foregroundRole(), QColor("#123456"));
    button.setPalette(palette);
    button.loadImage(file.file());
    button.setDown(true);
    EXPECT_TRUE(isColour(button.grab().toImage().pixelColor(27, 27), QColor("#123456")));
}

TEST(SvgButton, SizesItselfInBaseUnitsWhenResized)
{
    SvgButton button;
    EXPECT_EQ(button.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(button.contentsMargins(), QMargins(4, 4, 4, 4));
    button.setHorizontalScaling(0.5f);
    button.show();
    // The requested 10 × 10 is not kept: the button answers the resize with a size computed from
    // the base size. Scaled by 0.5 and cut to whole pixels, a base of 25 would give a width of 12,
    // while the height keeps the full base.
    button.resize(10, 10);
    EXPECT_EQ(button.width(), int(Helpers::Widgets::getBaseSize(&button) * 0.5f));
    const int half = int(Helpers::Widgets::getBaseSize(&button) * 0.5f);
    EXPECT_EQ(button.minimumSize(), QSize(half, int(Helpers::Widgets::getBaseSize(&button))));
}

} // namespace
