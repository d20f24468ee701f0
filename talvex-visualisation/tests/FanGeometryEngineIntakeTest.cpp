// What the engine keeps of the images it is given and of its settings: no OpenGL is needed for any of it.
#include "talvex-visualisation/FanGeometryEngine.h"
#include "talvex-visualisation/tests/TestImages.h"
#include "talvex/TalvexImage.h"

#include <cmath>
#include <gtest/gtest.h>
#include <optional>

using namespace CorvaneNerith::Talvex;
using namespace CorvaneNerith::Talvex::Visualisation;
using Testing::spreadBearings;
namespace Options = FanDisplayOptions;

namespace {

// Every sample has the same value, and their number always matches beams × lines. The bearings, in
// hundredths of a degree, are passed on unchecked, so the caller must give one per beam for a
// valid image.
TalvexImage makeImage(std::uint16_t beams, std::uint16_t lines, std::vector<std::int16_t> bearings, double range = 10.0,
    std::uint8_t value = 100)
{
    std::vector<std::uint8_t> data(static_cast<std::size_t>(beams) * lines, value);
    return TalvexImage(beams, lines, range, 50.0, 750000.0, std::move(bearings), std::move(data));
}

} // namespace

TEST(FanGeometryEngineIntake, StartsWithTheDefaultFanAndNoImage)
{
    FanGeometryEngine engine;
    EXPECT_EQ(engine.getRange(), 0.0);
    EXPECT_EQ(engine.getBeamCount(), 256);
    EXPECT_EQ(engine.getRangeLineCount(), 0);
    EXPECT_FLOAT_EQ(engine.getFanShape().aperture, 130.0f);
    EXPECT_EQ(engine.getFanShape().startAngle, 25);
    EXPECT_FLOAT_EQ(engine.getPaletteRow(), 1.0f / 12.0f);
    EXPECT_EQ(engine.getCurrentDisplaySettings().palette, Options::Spectrum);
    EXPECT_FLOAT_EQ(engine.getThresholds().lower, 0.0f);
    EXPECT_FLOAT_EQ(engine.getThresholds().upper, 1.0f);
    // The overlays show the default fan before any image.
    const std::array<float, 20>& lines = engine.getRangeLineVertices();
    // A sector line is four floats, the apex and then the outer end, so index 2 is the x of the
    // first line's end at the start angle of 25 degrees. The factor is pi / 180.
    EXPECT_NEAR(lines[2], std::cos(25.0f * 0.017453292f), 1e-6);
    // The last of the five arcs has a point for each of the 256 default beams, two floats a point.
    EXPECT_EQ(engine.getRangeArcVertices()[4].size(), 512u);
}

TEST(FanGeometryEngineIntake, OnlyANewFirstBearingOrBeamCountRebuildsTheGeometry)
{
    FanGeometryEngine engine;
    ASSERT_TRUE(engine.processNewImage(makeImage(64, 10, spreadBearings(64, -6500, 6500))));
    engine.checkForNewGeometry(); // as a drawing would: while a rebuild is pending, every image takes its bearings
    EXPECT_FLOAT_EQ(engine.getFanShape().aperture, 130.0f);
    EXPECT_EQ(engine.getFanShape().startAngle, 25);

    // The cases run in order on one engine, so each is judged against the geometry that the case
    // before it left. The third keeps the first bearing of the second, -3285, and so differs from
    // it in what can trigger a rebuild by its beam count alone. Its start angle is (180 - 32) / 2
    // = 74; without truncating 32.85 first it would come out as 73.
    struct Case
    {
        const char* name;
        std::uint16_t beams;
        std::vector<std::int16_t> bearings;
        float aperture;
        int startAngle;
    };
    const std::vector<Case> cases = {
        {"same first bearing and beam count: kept, though the last differs", 64, spreadBearings(64, -6500, 0), 130.0f,
            25},
        {"another first bearing", 64, spreadBearings(64, -3285, 3285), 65.7f, 57},
        {"another beam count", 32, spreadBearings(32, -3285, 0), 32.85f, 74},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(engine.processNewImage(makeImage(c.beams, 10, c.bearings))) << c.name;
        // Completes the rebuild before the next image comes; left pending, it would let that
        // image's bearings in whatever they are, and the cases would prove nothing.
        engine.checkForNewGeometry();
        EXPECT_FLOAT_EQ(engine.getFanShape().aperture, c.aperture) << c.name;
        EXPECT_EQ(engine.getFanShape().startAngle, c.startAngle) << c.name;
        EXPECT_EQ(engine.getBeamCount(), c.beams) << c.name;
    }
}

TEST(FanGeometryEngineIntake, BadImagesAreIgnoredAndTheLastGoodOneStays)
{
    FanGeometryEngine engine;
    // The range of 10, the 90 degree aperture and the sample value of 100 all differ from those of
    // the bad images below, so anything taken from one of them would show.
    ASSERT_TRUE(engine.processNewImage(makeImage(64, 50, spreadBearings(64, -4500, 4500), 10.0, 100)));
    const auto before = engine.getThresholds();

    // The bad images made here have a range of 20 and samples of 255, which would move both the
    // range and the thresholds. The last two miss a single element each, so the sizes have to
    // match exactly.
    struct Case
    {
        const char* name;
        TalvexImage image;
    };
    const std::vector<Case> cases = {
        {"default image", TalvexImage()},
        {"one beam", makeImage(1, 50, {0}, 20.0, 255)},
        {"no range lines", makeImage(64, 0, spreadBearings(64, -3000, 3000), 20.0, 255)},
        {"a bearing short",
            TalvexImage(
                64, 50, 20.0, 50.0, 1.0, spreadBearings(63, -3000, 3000), std::vector<std::uint8_t>(64 * 50, 255))},
        {"a sample short",
            TalvexImage(
                64, 50, 20.0, 50.0, 1.0, spreadBearings(64, -3000, 3000), std::vector<std::uint8_t>(64 * 50 - 1, 255))},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(engine.processNewImage(c.image)) << c.name;
        EXPECT_EQ(engine.getRange(), 10.0) << c.name;
        EXPECT_EQ(engine.getBeamCount(), 64) << c.name;
        EXPECT_EQ(engine.getRangeLineCount(), 50) << c.name;
        // No drawing has completed the first image's rebuild, so an accepted image would bring its
        // bearings in even with an unchanged first one: -3000 to 3000 would give 60 degrees here.
        EXPECT_FLOAT_EQ(engine.getFanShape().aperture, 90.0f) << c.name;
        EXPECT_FLOAT_EQ(engine.getThresholds().upper, before.upper) << c.name;
        EXPECT_FLOAT_EQ(engine.getThresholds().lower, before.lower) << c.name;
    }
}

// The engine keeps an image by sharing it: its samples are drawn from the image's own storage, not from a copy.
TEST(FanGeometryEngineIntake, KeepsTheImagesOwnSamplesWithoutCopyingThem)
{
    FanGeometryEngine engine;
    EXPECT_EQ(engine.getSamples(), nullptr);
    // Held in an optional so that the sender's image can be destroyed in the middle of the test.
    std::optional<TalvexImage> image = makeImage(256, 1000, spreadBearings(256, -6500, 6500), 10.0, 42);
    const std::uint8_t* samples = image->getData().data();
    ASSERT_TRUE(engine.processNewImage(*image));
    // Equal addresses prove the sharing; equal contents would also pass for a copy.
    EXPECT_EQ(engine.getSamples(), samples);

    // The sender's image may go at once: the engine still holds the samples.
    image.reset();
    // Index 255999 is the last of the 256 × 1000 samples, so the whole block must still be alive.
    EXPECT_EQ(engine.getSamples()[255999], 42);

    const TalvexImage next = makeImage(256, 1000, spreadBearings(256, -6500, 6500), 10.0, 43);
    ASSERT_TRUE(engine.processNewImage(next));
    // A newer image takes the place of the one held, again without a copy.
    EXPECT_EQ(engine.getSamples(), next.getData().data());
}

TEST(FanGeometryEngineIntake, ThresholdsFollowEveryImageAFifthOfTheWay)
{
    FanGeometryEngine engine;
    engine.setClampLevel(0.1f);
    // 100 samples: ten 0s, eighty 128s and ten 255s; 10 % at each end reaches 0 and 255.
    std::vector<std::uint8_t> data(100, 128);
    std::fill(data.begin(), data.begin() + 10, 0);
    std::fill(data.end() - 10, data.end(), 255);
    const TalvexImage image(10, 10, 5.0, 50.0, 1.0, spreadBearings(10, -1000, 1000), data);
    float lower = 0.0f;
    float upper = 1.0f;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(engine.processNewImage(image));
        // The same blend as the engine's, in float: a fifth of the new cut and four fifths of the
        // old threshold. With cuts at 0 and 1 the thresholds stay at their starting values through
        // all three rounds.
        lower = 0.0f * 0.2f + 0.8f * lower;
        upper = 1.0f * 0.2f + 0.8f * upper;
        EXPECT_FLOAT_EQ(engine.getThresholds().lower, lower);
        EXPECT_FLOAT_EQ(engine.getThresholds().upper, upper);
    }
    // A cut of 20 samples at each end goes past the ten extremes. Both cuts become 128 / 255,
    // about 0.502, so lower moves from 0 to about 0.100 and upper from 1 to about 0.900.
    engine.setClampLevel(0.2f); // now the cut reaches the 128s from both ends
    ASSERT_TRUE(engine.processNewImage(image));
    EXPECT_FLOAT_EQ(engine.getThresholds().lower, 128.0f / 255.0f * 0.2f + 0.8f * lower);
    EXPECT_FLOAT_EQ(engine.getThresholds().upper, 128.0f / 255.0f * 0.2f + 0.8f * upper);
}

TEST(FanGeometryEngineIntake, SettingsRoundTripAndModifiersReachOnlyTheSelectedRamp)
{
    FanGeometryEngine engine;
    engine.setPalette(Options::Grey);
    // Must have no effect, now or later: the 200 may not turn up on Fire, the ramp selected next.
    engine.setPaletteModifier(200); // a fixed palette has no modifier
    engine.setPalette(Options::Fire);
    EXPECT_EQ(engine.getCurrentDisplaySettings().paletteModifier, 0);
    engine.setPaletteModifier(90);
    EXPECT_EQ(engine.getCurrentDisplaySettings().paletteModifier, 90);
    engine.setPalette(Options::Aqua);
    // The 90 given to Fire does not carry over to Aqua.
    EXPECT_EQ(engine.getCurrentDisplaySettings().paletteModifier, 0);
    EXPECT_FLOAT_EQ(engine.getPaletteRow(), 0.5f);

    Options::DisplaySettings settings;
    settings.palette = Options::Fire;
    settings.paletteModifier = 200;
    settings.horizontallyFlipped = true;
    // Aqua is still selected at this point, so reading back Fire with 200 shows that the modifier
    // reached the palette from the settings and not the one selected before.
    engine.configureFromSettings(settings);
    const Options::DisplaySettings back = engine.getCurrentDisplaySettings();
    EXPECT_EQ(back.palette, Options::Fire);
    EXPECT_EQ(back.paletteModifier, 200);
    EXPECT_TRUE(back.horizontallyFlipped);
    EXPECT_FALSE(back.clearColour.isValid());

    // A toggle, not a setter: the settings above had turned the flip on, so one call turns it off.
    engine.horizontalFlip();
    EXPECT_FALSE(engine.getCurrentDisplaySettings().horizontallyFlipped);

    // A value outside the enumeration is kept; the row stays where it was.
    engine.setPalette(Options::Blue);
    engine.setPalette(static_cast<Options::Palette>(42));
    EXPECT_EQ(engine.getCurrentDisplaySettings().palette, 42);
    // Blue's row is 1 - 5/12 = 7/12, about 0.583. Selecting Blue first makes the row differ from
    // the default 1/12, so a fall back to the default would be noticed.
    EXPECT_FLOAT_EQ(engine.getPaletteRow(), 1.0f - (2.0f / 6.0f + 1.0f / 12.0f));
}
