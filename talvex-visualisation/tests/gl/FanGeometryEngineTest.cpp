/*
 * Draws synthetic images through one fan engine in a real window and checks the pixels read back,
 * along with the texture state the engine reports. The fixture gives each test a fresh view and
 * stops early if its shaders did not link. A test then sets options on the engine, usually hands
 * over an image through show(), and samples the grabbed picture. Sample points are given as a
 * bearing and a fraction of the range; the view's projection turns them into pixels and back, so
 * an expected colour can be worked out for the very pixel that was read.
 */
#include "talvex-visualisation/FanGeometryEngine.h"

#include "gui/Widgets/Bases/OpenGLWidget.h"
#include "talvex-visualisation/Geometry/Despeckle.h"
#include "talvex-visualisation/Palettes/PaletteImage.h"
#include "talvex-visualisation/Palettes/PaletteRamps.h"
#include "talvex-visualisation/tests/gl/GLTestSupport.h"

#include <QOpenGLContext>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <random>

using namespace CorvaneNerith::Talvex;
using namespace CorvaneNerith::Talvex::Visualisation;
using namespace CorvaneNerith::Talvex::Visualisation::Testing;
namespace Options = FanDisplayOptions;

namespace {

constexpr int ViewSize = 256;

// A view that draws nothing but one engine, with a projection that puts the apex near the bottom and a 90-degree
// fan of radius 1.2 view units above it.
class EngineView : public CorvaneNerith::GUI::Widgets::Bases::OpenGLWidget
{
public:
    EngineView()
        : OpenGLWidget(nullptr)
    {
        projection.translate(0.0f, -0.9f);
        projection.scale(1.2f, 1.2f);
    }
    // The engine's GL objects can only be released while their context is current, and that
    // context goes away with the base class, so they are destroyed here and not left to the
    // member's own destructor.
    ~EngineView() override
    {
        makeCurrent();
        engine.destroy();
        doneCurrent();
    }

    // Grabbing the framebuffer runs paintGL, so option changes show without a new image. The fixed
    // format without alpha lets whole pictures be compared with ==.
    QImage render() { return grabFramebuffer().convertToFormat(QImage::Format_RGB32); }

    // The pixel whose centre lies nearest the fan-space point, and the fan-space point at a pixel's centre.
    QPoint pixelAt(double x, double y) const
    {
        // View coordinates run from -1 to 1 with y up, pixels from the top left with y down. For
        // the fan point (0, 0.5) the view y is 0.5 × 1.2 - 0.9 = -0.3, which gives 1.3 / 2 × 256 =
        // 166.4 and so row 166.
        const QPointF view = projection.map(QPointF(x, y));
        return {static_cast<int>(std::floor((view.x() + 1.0) / 2.0 * width())),
            static_cast<int>(std::floor((1.0 - view.y()) / 2.0 * height()))};
    }
    QPointF fanPointOf(const QPoint& pixel) const
    {
        // The half pixel addresses the centre, where the fragment is evaluated. Row 166 maps back
        // to a fan y of about 0.4993, not 0.5, so precise comparisons must use this point and not
        // the one first asked for.
        const QPointF view((pixel.x() + 0.5) / width() * 2.0 - 1.0, 1.0 - (pixel.y() + 0.5) / height() * 2.0);
        return projection.inverted().map(view);
    }
    // A point at that bearing (degrees, positive to the right) and that fraction of the range.
    QPoint pixelAtBearing(double bearing, double radius) const
    {
        // Bearings count from straight up and clockwise, the trigonometric angle from the x axis
        // and counter-clockwise: bearing 30 becomes 60 degrees, with x = 0.5 × radius.
        const double a = (90.0 - bearing) * M_PI / 180.0;
        return pixelAt(radius * std::cos(a), radius * std::sin(a));
    }
    QColor colourAtBearing(const QImage& image, double bearing, double radius) const
    {
        return image.pixelColor(pixelAtBearing(bearing, radius));
    }

    FanGeometryEngine engine;
    QMatrix4x4 projection;
    // Stays false until initialise() has run, so a view that never got a context fails the
    // fixture's check as well.
    bool shadersLinked = false;
    int contextMajor = 0;
    int contextMinor = 0;

protected:
    void initialise() override
    {
        shadersLinked = engine.initFanImageShaders();
        engine.initPalettes();
        contextMajor = context()->format().majorVersion();
        contextMinor = context()->format().minorVersion();
    }
    void paintGL() override
    {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        engine.drawFanImage(projection);
    }
};

// The grey band's colour for a normalised intensity, as the texture's linear filter reads the palette row.
QColor greyFor(double intensity)
{
    // Texel centres lie at (i + 0.5) / 256, hence the half-texel shift: intensity 0.5 gives
    // position 127.5, the mean of entries 127 and 128. Intensities 0 and 1 would give -0.5 and
    // 255.5; the clamp holds them on the first and last entry.
    const double position = std::clamp(intensity * 256.0 - 0.5, 0.0, 255.0);
    const int left = static_cast<int>(std::floor(position));
    const int right = std::min(left + 1, 255);
    const double f = position - left;
    const double value
        = (1 - f) * Palettes::getPaletteColour(0, left).red + f * Palettes::getPaletteColour(0, right).red;
    return QColor::fromRgbF(value / 255.0, value / 255.0, value / 255.0);
}

class FanGeometryEngineTest : public ::testing::Test
{
protected:
    // A failed ASSERT here keeps the test body from running, so no test reads pixels from a view
    // without a window or working shaders. The first render happens before any image is handed
    // over.
    void SetUp() override
    {
        view = std::make_unique<EngineView>();
        ASSERT_TRUE(showAndWait(*view, ViewSize, ViewSize));
        view->render();
        ASSERT_TRUE(view->shadersLinked);
    }

    // EXPECT is used because ASSERT needs a function returning void; after a refused image the
    // test goes on with whatever the engine still draws.
    QImage show(const TalvexImage& image)
    {
        EXPECT_TRUE(view->engine.processNewImage(image));
        return view->render();
    }

    std::unique_ptr<EngineView> view;
};

std::uint8_t rangeRamp(int, int line, int lines)
{
    return static_cast<std::uint8_t>(line * 255 / (lines - 1));
}

} // namespace

TEST_F(FanGeometryEngineTest, ShadersBuildInTheStrictContext)
{
    EXPECT_EQ(view->contextMajor, 2);
    EXPECT_EQ(view->contextMinor, 1);
}

TEST_F(FanGeometryEngineTest, NothingIsDrawnBeforeTheFirstImage)
{
    // The middle pixel lies at about 0.75 of the range on the centre line, inside the fan, so
    // black there means that no fan was drawn.
    const QImage picture = view->render();
    EXPECT_EQ(picture.pixelColor(ViewSize / 2, ViewSize / 2), QColor(Qt::black));
}

TEST_F(FanGeometryEngineTest, GreyPaletteFollowsARangeRampAlongABeam)
{
    constexpr int Lines = 100;
    view->engine.setPalette(Options::Grey);
    const QImage picture = show(makeImage(64, Lines, [](int b, int l) { return rangeRamp(b, l, Lines); }));
    for (const double bearing : {-30.0, 0.0, 20.0}) {
        for (double radius = 0.1; radius < 0.95; radius += 0.1) {
            const QPoint pixel = view->pixelAtBearing(bearing, radius);
            // Rounding to a pixel can move the point by half a pixel, about a third of a range
            // line, so the expected value is taken from the pixel's true centre. At radius 0.5
            // exactly, the line would be 0.5 × 100 - 0.5 = 49.5 and the intensity 49.5 / 99 = 0.5.
            const QPointF fan = view->fanPointOf(pixel);
            // The texture's row coordinate is the distance from the apex, read between range-line centres.
            const double line = std::clamp(std::hypot(fan.x(), fan.y()) * Lines - 0.5, 0.0, Lines - 1.0);
            const QColor expected = greyFor(line * 255.0 / (Lines - 1) / 255.0);
            EXPECT_TRUE(near(picture.pixelColor(pixel), expected, 4))
                << "bearing " << bearing << " radius " << radius << ": "
                << picture.pixelColor(pixel).name().toStdString() << " instead of " << expected.name().toStdString();
        }
    }
    // Outside the fan the background stays.
    EXPECT_EQ(picture.pixelColor(view->pixelAtBearing(60.0, 0.5)), QColor(Qt::black));
    // Radius 1.05 still falls inside the widget, at a view y of 0.36, so this reads a real
    // background pixel just beyond the last range line.
    EXPECT_EQ(picture.pixelColor(view->pixelAtBearing(0.0, 1.05)), QColor(Qt::black));
}

TEST_F(FanGeometryEngineTest, EachPaletteRowAndRampGivesItsColours)
{
    struct Case
    {
        const char* name;
        Options::Palette palette;
        // The knee of the Fire and Aqua ramps. For Fire, red climbs to full at the knee, and only
        // above it do the other channels rise, which is why value 127 at knee 127 is pure red.
        std::uint8_t modifier;
        std::uint8_t value;
        QColor expected;
    };
    const std::vector<Case> cases = {
        {"grey", Options::Grey, 0, 128, QColor(153, 153, 153)},
        {"amber", Options::Amber, 0, 128, QColor(242, 157, 6)},
        {"blue", Options::Blue, 0, 128, QColor(1, 193, 230)},
        {"green", Options::Green, 0, 128, QColor(169, 194, 1)},
        {"red-yellow", Options::RedYellow, 0, 128, QColor(212, 111, 22)},
        {"spectrum", Options::Spectrum, 0, 128, QColor(52, 173, 202)},
        {"spectrum top", Options::Spectrum, 0, 255, QColor(255, 255, 255)},
        {"fire at the default knee", Options::Fire, 127, 127, QColor(255, 0, 0)},
        {"fire top", Options::Fire, 127, 255, QColor(255, 255, 255)},
        {"fire bottom", Options::Fire, 127, 0, QColor(0, 0, 0)},
        {"aqua bottom, knee 0", Options::Aqua, 0, 0, QColor(8, 40, 128)},
        {"aqua top, knee 0", Options::Aqua, 0, 255, QColor(50, 250, 64)},
        {"aqua bottom, knee 255", Options::Aqua, 255, 0, QColor(0, 0, 64)},
    };
    for (const Case& c : cases) {
        view->engine.setPalette(c.palette);
        // Must follow setPalette: the modifier goes to the ramp of the palette selected at that
        // moment.
        view->engine.setPaletteModifier(c.modifier);
        const QImage picture = show(makeUniformImage(32, 20, c.value));
        const QColor colour = view->colourAtBearing(picture, 0.0, 0.5);
        EXPECT_TRUE(near(colour, c.expected, 3)) << c.name << ": " << colour.name().toStdString();
    }
}

TEST_F(FanGeometryEngineTest, ModifierShowsAtTheNextDrawingOfItsRampOnly)
{
    const TalvexImage image = makeUniformImage(32, 20, 100);
    view->engine.setPalette(Options::Grey);
    // Set while Grey is selected, so this value must not reach the Fire ramp chosen next.
    view->engine.setPaletteModifier(200);
    view->engine.setPalette(Options::Fire);
    // Still knee 0: red 255, green 100.
    EXPECT_TRUE(near(view->colourAtBearing(show(image), 0.0, 0.5), QColor(255, 100, 0), 3));
    // The repeated call with an unchanged value must not lose the change still waiting to be
    // drawn. The check then renders without handing over an image, so the new knee has to take
    // effect from the drawing alone.
    view->engine.setPaletteModifier(200);
    view->engine.setPaletteModifier(200);
    // Knee 200: 100 × 255 / 200.
    EXPECT_TRUE(near(view->colourAtBearing(view->render(), 0.0, 0.5), QColor(127, 0, 0), 3));
}

TEST_F(FanGeometryEngineTest, FlippingMirrorsTheBeamsAndFlippingBackRestoresThePicture)
{
    view->engine.setPalette(Options::Grey);
    // Values climb from 0 at the left beam to 252 at the right. Bearing -40 falls near beam 3.5
    // (value 14) and bearing 40 near beam 59.5 (value 238), far enough apart for the loose limits
    // below.
    const QImage plain = show(makeImage(64, 20, [](int beam, int) { return static_cast<std::uint8_t>(beam * 4); }));
    EXPECT_LT(view->colourAtBearing(plain, -40.0, 0.6).red(), 40);
    EXPECT_GT(view->colourAtBearing(plain, 40.0, 0.6).red(), 200);

    view->engine.horizontalFlip();
    const QImage flipped = view->render();
    EXPECT_GT(view->colourAtBearing(flipped, -40.0, 0.6).red(), 200);
    EXPECT_LT(view->colourAtBearing(flipped, 40.0, 0.6).red(), 40);

    view->engine.horizontalFlip();
    EXPECT_EQ(view->render(), plain);
}

TEST_F(FanGeometryEngineTest, ClampLiftsTheDarkEndAndCapsTheBrightEnd)
{
    constexpr int Lines = 100;
    view->engine.setPalette(Options::Grey);
    view->engine.setClampLevel(0.2f);
    const TalvexImage image = makeImage(16, Lines, [](int b, int l) { return rangeRamp(b, l, Lines); });
    QImage picture;
    // The thresholds are read only after the same image has come in sixty times, which gives them
    // time to settle. The ramp spreads its values evenly, so a fifth of them lies below 0.2 and a
    // fifth above 0.8.
    for (int i = 0; i < 60; ++i) {
        picture = show(image);
    }
    const auto thresholds = view->engine.getThresholds();
    EXPECT_NEAR(thresholds.lower, 0.2, 0.02);
    EXPECT_NEAR(thresholds.upper, 0.8, 0.02);
    // Expected colours come from the thresholds reported, not from 0.2 and 0.8, so their tolerance
    // does not add to the colour's. Two radii at each end, with differing image values, must give
    // the same colour.
    EXPECT_TRUE(near(view->colourAtBearing(picture, 0.0, 0.03), greyFor(thresholds.lower), 3));
    EXPECT_TRUE(near(view->colourAtBearing(picture, 0.0, 0.12), greyFor(thresholds.lower), 3));
    EXPECT_TRUE(near(view->colourAtBearing(picture, 0.0, 0.9), greyFor(thresholds.upper), 3));
    EXPECT_TRUE(near(view->colourAtBearing(picture, 0.0, 0.97), greyFor(thresholds.upper), 3));
}

TEST_F(FanGeometryEngineTest, BeamCountsThatAreNoMultipleOfFourDrawWithoutSkew)
{
    view->engine.setPalette(Options::Grey);
    // These counts leave remainders 2, 2, 3 and 1 modulo four. OpenGL by default expects rows to
    // start at multiples of four bytes: 130 beams would be read as 132, shifting each range line
    // by two more beams. Sampling along the whole range makes such a slant show.
    for (const int beams : {130, 250, 131, 257}) {
        SCOPED_TRACE(beams);
        const QImage picture
            = show(makeImage(beams, 120, [beams](int beam, int) { return beam < beams / 2 ? 0 : 255; }));
        for (double radius = 0.1; radius < 0.97; radius += 0.05) {
            EXPECT_LT(view->colourAtBearing(picture, -25.0, radius).red(), 10) << radius;
            EXPECT_GT(view->colourAtBearing(picture, 25.0, radius).red(), 245) << radius;
        }
    }
}

TEST_F(FanGeometryEngineTest, EdgesAreClampedSoNoFilterReachesAcrossTheImage)
{
    // Bright only in the last beam and the far range line: nothing of it may show at beam 0 or at the apex.
    constexpr int Beams = 64;
    constexpr int Lines = 64;
    view->engine.setPalette(Options::Grey);
    const TalvexImage image
        = makeImage(Beams, Lines, [](int beam, int line) { return beam == Beams - 1 || line == Lines - 1 ? 255 : 0; });
    for (const bool prefiltered : {true, false}) {
        for (const int level : {0, 15}) {
            SCOPED_TRACE(testing::Message() << "prefiltered " << prefiltered << ", level " << level);
            view->engine.setDespecklePrefiltered(prefiltered);
            view->engine.setDespeckleLevel(level);
            const QImage picture = show(image);
            for (double radius = 0.05; radius < 0.85; radius += 0.05) {
                EXPECT_LT(view->colourAtBearing(picture, -44.5, radius).red(), 3) << radius;
            }
            for (const double bearing : {-30.0, 0.0, 30.0}) {
                EXPECT_LT(view->colourAtBearing(picture, bearing, 0.02).red(), 3) << bearing;
            }
            // Guards against an all-black picture passing the checks above. The limit is low
            // because this point lies between a dark and a bright beam, and the filter may dim a
            // stripe one beam wide.
            EXPECT_GT(view->colourAtBearing(picture, 44.5, 0.5).red(), 40);
        }
    }
}

TEST_F(FanGeometryEngineTest, DespeckleFilteredOncePerImageEqualsThePerFragmentFilterAwayFromTheEdges)
{
    constexpr int Beams = 48;
    constexpr int Lines = 40;
    // A fixed seed gives the same noise on every run.
    std::mt19937 random(11);
    const TalvexImage image = makeImage(Beams, Lines, [&](int, int) { return static_cast<std::uint8_t>(random()); });
    view->engine.setPalette(Options::Grey);
    view->engine.setDespeckleLevel(15);
    view->engine.setDespecklePrefiltered(false);
    const QImage perFragment = show(image);
    // Switched without handing over the image again, so the engine has to filter the one it
    // already holds.
    view->engine.setDespecklePrefiltered(true);
    const QImage prefiltered = view->render();
    // Two black pictures would also agree, hence this check. It replaces the engine's image, so
    // both pictures must be grabbed before it.
    ASSERT_NE(prefiltered, show(makeUniformImage(Beams, Lines, 0))) << "the filter must leave a picture to compare";

    int compared = 0;
    int differing = 0;
    for (int y = 0; y < ViewSize; ++y) {
        for (int x = 0; x < ViewSize; ++x) {
            const QPointF fan = view->fanPointOf({x, y});
            const double line = std::hypot(fan.x(), fan.y()) * Lines;
            // x comes first in atan2 so that the angle counts from straight up, positive to the
            // right. Bearing -45 then gives beam 0 and 45 gives beam 47; pixels outside the fan
            // fall out of range and are skipped below.
            const double bearing = std::atan2(fan.x(), fan.y()) * 180.0 / M_PI;
            const double beam = (bearing + 45.0) / 90.0 * (Beams - 1);
            // The edge texels: within one texel of the image's borders the two filters may differ.
            if (line < 1.0 || line > Lines - 1.0 || beam < 1.0 || beam > Beams - 2.0) {
                continue;
            }
            ++compared;
            if (!near(perFragment.pixelColor(x, y), prefiltered.pixelColor(x, y), 2)) {
                ++differing;
            }
        }
    }
    // The fan's interior covers roughly 17,000 pixels; without a lower bound, a mistake in the
    // mapping could skip them all and still pass.
    EXPECT_GT(compared, 10000);
    EXPECT_EQ(differing, 0) << "of " << compared;
}

TEST_F(FanGeometryEngineTest, BothTextureFormatsDrawTheSamePicture)
{
    std::mt19937 random(3);
    const TalvexImage image = makeImage(130, 50, [&](int, int) { return static_cast<std::uint8_t>(random()); });
    view->engine.setPalette(Options::Spectrum);
    view->engine.setIntensityFormat(IntensityTexture::Format::R8);
    const QImage r8 = show(image);
    // Confirms that the requested format was really used; otherwise the final comparison could
    // hold one format against itself.
    EXPECT_EQ(view->engine.getIntensityTexture().getFormat(), IntensityTexture::Format::R8);
    view->engine.setIntensityFormat(IntensityTexture::Format::Luminance8);
    const QImage luminance = show(image);
    EXPECT_EQ(view->engine.getIntensityTexture().getFormat(), IntensityTexture::Format::Luminance8);
    EXPECT_EQ(r8, luminance);
}

TEST_F(FanGeometryEngineTest, FormatFollowsWhatTheContextOffers)
{
    // From major version 3 on the second argument makes no difference; below that it alone
    // decides.
    EXPECT_EQ(IntensityTexture::chooseFormat(2, false), IntensityTexture::Format::Luminance8);
    EXPECT_EQ(IntensityTexture::chooseFormat(2, true), IntensityTexture::Format::R8);
    EXPECT_EQ(IntensityTexture::chooseFormat(3, false), IntensityTexture::Format::R8);
    EXPECT_EQ(IntensityTexture::chooseFormat(4, true), IntensityTexture::Format::R8);
}

TEST_F(FanGeometryEngineTest, TextureStorageIsKeptWhileTheImageSizeStays)
{
    view->engine.setPalette(Options::Grey);
    const QImage dark = show(makeUniformImage(100, 60, 10));
    EXPECT_EQ(view->engine.getIntensityTexture().getAllocationCount(), 1);
    const QImage bright = show(makeUniformImage(100, 60, 240));
    EXPECT_EQ(view->engine.getIntensityTexture().getAllocationCount(), 1);
    // Kept storage must still take the new pixels, so the second picture has to be clearly
    // brighter.
    EXPECT_GT(view->colourAtBearing(bright, 0.0, 0.5).red(), view->colourAtBearing(dark, 0.0, 0.5).red() + 150);
    show(makeUniformImage(100, 61, 10));
    EXPECT_EQ(view->engine.getIntensityTexture().getAllocationCount(), 2);
}

TEST_F(FanGeometryEngineTest, BadImagesLeaveThePictureUnchanged)
{
    view->engine.setPalette(Options::Amber);
    const QImage before = show(makeImage(64, 40, [](int beam, int line) { return (beam * 7 + line * 3) % 256; }));
    GLint maxTextureSize = 0;
    // GL queries need a current context, and outside paintGL the test has to provide it.
    view->makeCurrent();
    view->context()->functions()->glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
    view->doneCurrent();

    // In order: an empty image, a single beam, no range lines, 10 bearings for 64 beams, and 100
    // values where 64 × 40 = 2560 belong. Those with values hold 255, so a mistaken upload would
    // change the picture.
    std::vector<TalvexImage> bad = {
        TalvexImage(),
        TalvexImage(1, 40, 10.0, 50.0, 1.0, std::vector<std::int16_t>(1, 0), std::vector<std::uint8_t>(40, 255)),
        TalvexImage(64, 0, 10.0, 50.0, 1.0, std::vector<std::int16_t>(64, 0), {}),
        TalvexImage(64, 40, 10.0, 50.0, 1.0, std::vector<std::int16_t>(10, 0), std::vector<std::uint8_t>(64 * 40, 255)),
        TalvexImage(64, 40, 10.0, 50.0, 1.0, std::vector<std::int16_t>(64, 0), std::vector<std::uint8_t>(100, 255)),
    };
    if (maxTextureSize < 65535) {
        // One beam too many for a texture is refused, whereas too many range lines are averaged
        // down, as the next test shows.
        const int beams = maxTextureSize + 1;
        bad.push_back(makeUniformImage(beams, 1, 255));
    }
    for (std::size_t i = 0; i < bad.size(); ++i) {
        EXPECT_FALSE(view->engine.processNewImage(bad[i])) << i;
        EXPECT_EQ(view->render(), before) << i;
    }
}

TEST_F(FanGeometryEngineTest, ImagesTallerThanATextureAreAveragedDownToFit)
{
    GLint maxTextureSize = 0;
    view->makeCurrent();
    view->context()->functions()->glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
    view->doneCurrent();
    if (maxTextureSize >= 65535) {
        GTEST_SKIP() << "every range-line count fits a texture here";
    }
    view->engine.setPalette(Options::Grey);
    const int lines = maxTextureSize + 100;
    // The step from dark to bright stays near half the range after averaging, well away from the
    // radii 0.3 and 0.7 sampled below.
    const QImage picture = show(makeImage(4, lines, [lines](int, int line) { return line < lines / 2 ? 0 : 255; }));
    EXPECT_EQ(view->engine.getRangeLineCount(), maxTextureSize);
    EXPECT_EQ(view->engine.getIntensityTexture().getHeight(), maxTextureSize);
    EXPECT_LT(view->colourAtBearing(picture, 0.0, 0.3).red(), 10);
    EXPECT_GT(view->colourAtBearing(picture, 0.0, 0.7).red(), 245);
}

TEST_F(FanGeometryEngineTest, ShaderThatDoesNotCompileIsReportedWithItsLog)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString broken = folder.filePath("Broken.glsl");
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The missing semicolon after vec4(1.0) is the intended compile error.
    file.write("#version 120\nvoid main() { gl_FragColor = vec4(1.0) }\n");
    file.close();

    // A Qt message handler is a plain function pointer, so the lambda cannot capture and needs a
    // static list. That list outlives the test, hence the clearing for repeated runs.
    static QStringList messages;
    messages.clear();
    const QtMessageHandler previous
        = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) { messages << text; });
    view->makeCurrent();
    FanGeometryEngine engine;
    // Only the second source is broken, and the paths must be set before the shaders are built.
    // This local engine has to be destroyed while the view's context is still current.
    engine.setShaderSources(":/corvane-talvex-visualisation/shaders/fan-image/VertexShader.glsl", broken);
    const bool built = engine.initFanImageShaders();
    engine.destroy();
    view->doneCurrent();
    // Restored before the checks, so that later messages reach the usual handler even when one of
    // them fails.
    qInstallMessageHandler(previous);

    EXPECT_FALSE(built);
    EXPECT_TRUE(messages.join('\n').contains("did not compile")) << messages.join('\n').toStdString();
}
