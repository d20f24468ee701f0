/*
 * Binds multi-part icons to a label, renders them and reads single pixels to see which colour each
 * part got. At an ordinary level the parts up to the current state take that state's colour, and
 * the parts above take the invalid-state colour or stay transparent without one. The tables change
 * one icon object row after row, so a row starts from what the rows before it have set. The last
 * test leaves rendering aside and checks what survives a move, a null widget and a missing
 * picture.
 */
#include "gui/Helpers/Svg/BatteryLevelSvg.h"
#include "gui/Helpers/Svg/SignalStrengthSvg.h"
#include "gui/Widgets/Displays/SvgLabel.h"
#include "gui/testing/ImageProbe.h"

#include <QImage>
#include <gtest/gtest.h>
#include <optional>

using namespace CorvaneNerith::GUI;
using Helpers::Svg::BatteryLevelSvg;
using Helpers::Svg::SignalStrengthSvg;
using Helpers::Svg::StatefulSvg;
using Testing::isColour;
using Widgets::Displays::SvgLabel;

namespace {

const QColor red("#ff0000");
const QColor yellow("#ffd833");
const QColor green("#00ff00");
const QColor labelColour("#0000ff");

// The icons drawn ten times their size on a transparent label whose own colour is blue.
class LevelIcon : public ::testing::Test
{
protected:
    // Blue is none of the level colours, so a blue pixel was left to the widget's own colour. The
    // transparent background makes alpha 0 mean that nothing was drawn.
    void SetUp() override { label.setStyleSheet("background: transparent; color: #0000ff;"); }

    // grab() renders the label without showing it. A 32 × 16 picture becomes 320 × 160, so its
    // point (5, 8) is read at (50, 80); the fixed sample points need a device pixel ratio of 1.
    QImage draw(const QSize& pictureSize)
    {
        label.setFixedSize(pictureSize * 10);
        return label.grab().toImage();
    }

    // nullopt: nothing drawn there.
    static void expectPixel(const QImage& image, QPoint point, std::optional<QColor> expected, const char* what)
    {
        const QColor actual = image.pixelColor(point);
        if (expected) {
            EXPECT_TRUE(isColour(actual, *expected)) << what << ": " << actual.name(QColor::HexArgb).toStdString();
        } else {
            // Only alpha is compared, since the colour channels of a fully transparent pixel carry
            // no meaning.
            EXPECT_EQ(actual.alpha(), 0) << what << ": " << actual.name(QColor::HexArgb).toStdString();
        }
    }

    // Destroyed after the test body, so it outlives the icons that the fixture's tests bind to it
    // as locals.
    SvgLabel label;
};

// Sample points of the battery drawn 320 × 160, clear of the question mark and the cross.
QPoint batteryPart(int part)
{
    // The parts are 50 pixels apart, from x 50 for part 0 to x 250 for part 4. Part 2 is read at y
    // 35 because (150, 80) is the centre of the cross.
    return {50 + 50 * part, part == 2 ? 35 : 80};
}
const QPoint batteryOutline(10, 80);
const QPoint questionMarkDot(145, 137);
const QPoint crossCentre(150, 80);

TEST_F(LevelIcon, BatteryShowsItsChargeUnknownLevelAndEmptyCross)
{
    BatteryLevelSvg battery(&label);
    const QSize size = label.getSvgSize();
    const struct
    {
        const char* name;
        std::function<void(BatteryLevelSvg&)> change;
        // One entry for each of the five parts; an empty entry expects a transparent pixel.
        std::vector<std::optional<QColor>> parts;
        std::optional<QColor> outline;
        std::optional<QColor> unknown;
        std::optional<QColor> cross;
    } cases[] = {
        {"new", [](BatteryLevelSvg&) {}, {red, {}, {}, {}, {}}, red, {}, {}},
        {"level 3", [](BatteryLevelSvg& b) { b.setBatteryLevel(BatteryLevelSvg::High); },
            {green, green, green, green, {}}, green, {}, {}},
        {"full", [](BatteryLevelSvg& b) { b.setCurrentState(4); }, {green, green, green, green, green}, green, {}, {}},
        {"low", [](BatteryLevelSvg& b) { b.setBatteryLevel(BatteryLevelSvg::Low); }, {yellow, yellow, {}, {}, {}},
            yellow, {}, {}},
        {"empty cross enabled while empty shows at once",
            [](BatteryLevelSvg& b) { b.setBatteryLevel(BatteryLevelSvg::Empty), b.setEmptyCrossEnabled(true); },
            {red, {}, {}, {}, {}}, red, {}, red},
        {"cross gone at level 1", [](BatteryLevelSvg& b) { b.setBatteryLevel(BatteryLevelSvg::Low); },
            {yellow, yellow, {}, {}, {}}, yellow, {}, {}},
        {"undetermined", [](BatteryLevelSvg& b) { b.setBatteryLevel(BatteryLevelSvg::Undetermined); },
            {{}, {}, {}, {}, {}}, labelColour, labelColour, {}},
        {"parts above in grey",
            [](BatteryLevelSvg& b) {
                // Half fills parts 0 to 2. Without the grey, parts 3 and 4 would be transparent as
                // in the rows above. The grey stays set on the battery, so a row added after this
                // one would get it too.
                b.setBatteryLevel(BatteryLevelSvg::Half), b.setInvalidStateColour(QColor("#808080"));
            },
            {green, green, green, QColor("#808080"), QColor("#808080")}, green, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.change(battery);
        const QImage image = draw(size);
        for (int part = 0; part < 5; ++part) {
            expectPixel(image, batteryPart(part), c.parts[part], ("part " + std::to_string(part)).c_str());
        }
        expectPixel(image, batteryOutline, c.outline, "outline");
        expectPixel(image, questionMarkDot, c.unknown, "unknown");
        // The cross shares its column with part 2, so a filled part or the question mark could
        // supply the pixel at its centre. It is read only where neither is expected.
        if (c.parts[2] == std::nullopt && c.unknown == std::nullopt) {
            expectPixel(image, crossCentre, c.cross, "cross");
        }
    }
    // The switch is still on although the last three rows drew no cross: it only permits the
    // cross, and the level decides whether it shows.
    EXPECT_TRUE(battery.isEmptyCrossEnabled());
    EXPECT_EQ(battery.getBatteryLevelColour(BatteryLevelSvg::Empty), red);
    // Having no valid colour is what makes the undetermined row fall back to the label's blue.
    EXPECT_FALSE(battery.getBatteryLevelColour(BatteryLevelSvg::Undetermined).isValid());
}

TEST_F(LevelIcon, UndeterminedLevelKeepsTheWidgetColourWithoutColoursOfItsOwn)
{
    // A new battery that has drawn no other level, so the blue cannot be left over from an earlier
    // state as it could in the table above.
    BatteryLevelSvg battery(&label);
    battery.setBatteryLevel(BatteryLevelSvg::Undetermined);
    const QImage image = draw(label.getSvgSize());
    // Without colours of its own the level leaves the whole picture, question mark included, to the widget.
    expectPixel(image, batteryOutline, labelColour, "outline");
    expectPixel(image, questionMarkDot, labelColour, "unknown");
    for (int part = 0; part < 5; ++part) {
        expectPixel(image, batteryPart(part), std::nullopt, "part");
    }
}

TEST_F(LevelIcon, SignalStrengthColoursItsBars)
{
    SignalStrengthSvg signal(&label);
    const QSize size = label.getSvgSize();
    // One height serves all six bars: y 210 lies inside each, from bar 0 at x 20 to bar 5 at x
    // 220.
    const auto bar = [](int part) { return QPoint(20 + 40 * part, 210); };
    const struct
    {
        int strength;
        // Strength n colours the bars 0 to n, so 2 expects three yellow ones. Strength 9 has no
        // bar and no colour, and leaves all six transparent.
        std::vector<std::optional<QColor>> bars;
    } cases[] = {
        {0, {red, {}, {}, {}, {}, {}}},
        {2, {yellow, yellow, yellow, {}, {}, {}}},
        {5, {green, green, green, green, green, green}},
        {9, {{}, {}, {}, {}, {}, {}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.strength);
        signal.setCurrentState(c.strength);
        const QImage image = draw(size);
        for (int part = 0; part < 6; ++part) {
            expectPixel(image, bar(part), c.bars[part], ("bar " + std::to_string(part)).c_str());
        }
    }
    // The value is stored as given, not clamped to 5, even though it draws nothing.
    EXPECT_EQ(signal.getSignalStrength(), 9);
    EXPECT_EQ(signal.getSignalStrengthColour(SignalStrengthSvg::Fair), yellow);
}

TEST_F(LevelIcon, StrokeAndFillOfAStateMayDiffer)
{
    SignalStrengthSvg signal(&label);
    signal.setStateStrokeColour(3, Qt::black);
    signal.setStateFillColour(3, Qt::white);
    signal.setStateColour(4, QColor());
    // The combined getter has an answer only while stroke and fill agree; black and white give an
    // invalid colour.
    EXPECT_FALSE(signal.getStateColour(3).isValid());
    EXPECT_EQ(signal.getStateFillColour(3), QColor(Qt::white));
    EXPECT_EQ(signal.getStateStrokeColour(3), QColor(Qt::black));
    EXPECT_EQ(signal.getStateColour(4), green) << "invalid colours are ignored";
    // A state without colours is answered with an invalid colour rather than an error.
    EXPECT_FALSE(signal.getStateColour(42).isValid());

    // The same rule holds for the invalid state: with only the stroke set the two differ, and once
    // the fill is gray as well the common colour is returned.
    signal.setInvalidStateStrokeColour(Qt::gray);
    EXPECT_FALSE(signal.getInvalidStateColour().isValid());
    signal.setInvalidStateFillColour(Qt::gray);
    EXPECT_EQ(signal.getInvalidStateColour(), QColor(Qt::gray));
    // Fair is state 3, so bar 3 at x 140 takes the white fill set above and bar 4 at x 180 the
    // invalid-state gray.
    signal.setSignalStrength(SignalStrengthSvg::Fair);
    const QImage image = draw(label.getSvgSize());
    expectPixel(image, QPoint(140, 210), Qt::white, "bar 3 fill");
    expectPixel(image, QPoint(180, 210), QColor(Qt::gray), "bar 4 above");
}

TEST(StatefulSvg, WorksWithoutAWidgetAndMoves)
{
    // With a null widget nothing is drawn, yet state and colours are kept in the object and travel
    // with the move.
    StatefulSvg levels(nullptr, ":/corvane-icons/Device-Status/SignalStrength.svg", 0, 3);
    levels.setStateColour(1, Qt::red);
    levels.setCurrentState(2);
    EXPECT_EQ(levels.getSvgWidget(), nullptr);
    StatefulSvg moved(std::move(levels));
    EXPECT_EQ(moved.getCurrentState(), 2);
    EXPECT_EQ(moved.getStateColour(1), QColor(Qt::red));

    SvgLabel label;
    BatteryLevelSvg battery(&label);
    battery.setBatteryLevel(BatteryLevelSvg::High);
    BatteryLevelSvg other(nullptr);
    // The target had no widget before; the assignment hands it the level and the link to the
    // label. The setter called on it below then works on that label.
    other = std::move(battery);
    EXPECT_EQ(other.getBatteryLevel(), BatteryLevelSvg::High);
    EXPECT_EQ(other.getSvgWidget(), &label);
    other.setEmptyCrossEnabled(true);

    // Neither the missing resource nor the later state change may throw, and the label still
    // reports the 32 × 16 battery.
    StatefulSvg missing(&label, ":/corvane-icons/NoSuchGroup/Nothing.svg", 5, 1);
    missing.setCurrentState(3);
    EXPECT_EQ(label.getSvgSize(), QSize(32, 16)) << "the widget keeps the picture it had";
}

} // namespace
