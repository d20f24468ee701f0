/*
 * Checks that the palette pop-out, its radio buttons, sliders and image strip, and a real fan
 * display agree on the selected palette and on the modifiers of the two generated ones. Each
 * request the panel makes is logged in requests and applied to display, so a test can compare both
 * what was asked for and what is shown as a result. The panel must be wired before loadState,
 * since loading is what hands the display its palette and modifiers. Tests that click with the
 * mouse also show the panel first, and clear requests to leave the load out of the comparison.
 */
#include "app/Toolbars/DisplayControl/PaletteControl.h"

#include "app/Toolbars/DisplayControl/DynamicPaletteSlider.h"
#include "app/Toolbars/DisplayControl/StaticPaletteSelector.h"
#include "app/testing/AppTestSupport.h"
#include "app/tests/DisplayControlTestSupport.h"
#include "gui/Widgets/Buttons/PopOutWidgetButton.h"
#include "talvex-visualisation/FanDisplay.h"

#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using namespace CorvaneNerith::TalvexLumora;
using namespace CorvaneNerith::TalvexLumora::DisplayControlTesting;
using CorvaneNerith::GUI::Widgets::Buttons::PopOutWidgetButton;
using CorvaneNerith::Talvex::Visualisation::FanDisplay;
namespace Options = CorvaneNerith::Talvex::Visualisation::FanDisplayOptions;

namespace {

// The index is the palette number used in requests and settings: 0 to 5 are the fixed palettes, 6
// is fire and 7 is aqua. Reordering the names would make radio() and checkedPalette() report the
// wrong palette.
const char* const radioNames[] = {"paletteOneRadio", "paletteTwoRadio", "paletteThreeRadio", "paletteFourRadio",
    "paletteFiveRadio", "paletteSixRadio", "dynamicOneRadio", "dynamicTwoRadio"};

// The pop-out made after the settings file holds what a case needs, with every request it makes in order ("palette 6",
// "modifier 127") and a real fan display wired to it as the main window wires it.
class PaletteControlTest : public ::testing::Test
{
protected:
    void makePanel()
    {
        panel = std::make_unique<PaletteControl>(&control);
        QObject::connect(panel.get(), &PaletteControl::newPaletteRequested, [this](int palette) {
            requests.push_back("palette " + std::to_string(palette));
            display.setPalette(static_cast<Options::Palette>(palette));
        });
        QObject::connect(panel.get(), &PaletteControl::newPaletteModifierRequested, [this](int modifier) {
            requests.push_back("modifier " + std::to_string(modifier));
            // The cast keeps the low eight bits, so a modifier of 300 would arrive as 44. The
            // panel therefore has to limit stored values before it sends them, which the case with
            // modifiers outside 0 to 255 checks.
            display.setPaletteModifier(static_cast<std::uint8_t>(modifier));
        });
    }

    QRadioButton& radio(int palette) const { return part<QRadioButton>(*panel, radioNames[palette]); }
    DynamicPaletteSlider& slider(const char* name) const { return part<DynamicPaletteSlider>(*panel, name); }
    DynamicPaletteSlider& fireSlider() const { return slider("dynamicOneSlider"); }
    DynamicPaletteSlider& aquaSlider() const { return slider("dynamicTwoSlider"); }
    // Gives the number of the first checked button, or -1 when none is checked, as before the
    // first load.
    int checkedPalette() const
    {
        for (int palette = 0; palette < 8; ++palette) {
            if (radio(palette).isChecked()) {
                return palette;
            }
        }
        return -1;
    }
    Options::DisplaySettings shown() const { return display.getCurrentDisplaySettings(); }

    // Declared before panel so that it outlives it: panel is built with a pointer to control, and
    // its signals act on display.
    PopOutWidgetButton control;
    FanDisplay display;
    std::unique_ptr<PaletteControl> panel;
    std::vector<std::string> requests;
};

TEST_F(PaletteControlTest, EmptyFileSelectsFireThenAquaEachWithTheDefaultModifierThenTheGreyPalette)
{
    makePanel();
    EXPECT_EQ(checkedPalette(), -1);
    EXPECT_TRUE(fireSlider().isReadOnly());
    EXPECT_TRUE(aquaSlider().isReadOnly());

    panel->loadState();
    // The order matters because a modifier applies to the palette selected at that moment. Fire
    // and aqua are each selected just before their own modifier is sent, and the palette to be
    // shown comes last; sending both modifiers in a row would give them to one ramp.
    EXPECT_EQ(
        requests, (std::vector<std::string> {"palette 6", "modifier 127", "palette 7", "modifier 127", "palette 0"}));
    EXPECT_EQ(checkedPalette(), 0);
    EXPECT_EQ(fireSlider().value(), 127);
    EXPECT_EQ(aquaSlider().value(), 127);
    // Grey uses neither modifier, so both sliders stay locked after the load as well.
    EXPECT_TRUE(fireSlider().isReadOnly());
    EXPECT_TRUE(aquaSlider().isReadOnly());
    EXPECT_EQ(shown().palette, Options::Grey);
}

struct LoadCase
{
    std::string name;
    std::string stored; // the group's lines in the settings file
    int palette; // selected after loading
    int fire;
    int aqua;
};

void PrintTo(const LoadCase& loadCase, std::ostream* out)
{
    *out << loadCase.name;
}

// Takes the parameter from WithParamInterface, since PaletteControlTest already supplies the Test
// base.
class PaletteControlLoadTest : public PaletteControlTest, public ::testing::WithParamInterface<LoadCase>
{
};

// Whatever is stored, exactly the palette that is loaded is checked and shown, only its slider is editable, the
// display holds both modifiers (as picking each generated palette then shows), and saving writes back what was used.
TEST_P(PaletteControlLoadTest, SelectsTheStoredPaletteAndGivesTheDisplayBothModifiers)
{
    const LoadCase& c = GetParam();
    Testing::writeSettingsFileText("[PaletteControl]\n" + c.stored);
    makePanel();
    panel->loadState();

    EXPECT_EQ(checkedPalette(), c.palette);
    EXPECT_EQ(shown().palette, c.palette);
    // The load passes through fire and aqua to set their modifiers, so the last request is the one
    // that decides what stays on screen.
    EXPECT_EQ(requests.back(), "palette " + std::to_string(c.palette));
    EXPECT_EQ(fireSlider().isReadOnly(), c.palette != 6);
    EXPECT_EQ(aquaSlider().isReadOnly(), c.palette != 7);
    EXPECT_EQ(fireSlider().value(), c.fire);
    EXPECT_EQ(aquaSlider().value(), c.aqua);

    // Saved before the radio clicks below, which change the selected palette.
    panel->saveState();
    EXPECT_EQ(Testing::readSetting("PaletteControl/palette").toInt(), c.palette);
    EXPECT_EQ(Testing::readSetting("PaletteControl/firePaletteModifier").toInt(), c.fire);
    EXPECT_EQ(Testing::readSetting("PaletteControl/aquaPaletteModifier").toInt(), c.aqua);

    // Picking a palette sends no modifier, so the value seen here must already have reached the
    // display during the load. The casts to int make a failure print a number, as an 8-bit value
    // would print as a character.
    radio(6).click();
    EXPECT_EQ(shown().palette, Options::Fire);
    EXPECT_EQ(int(shown().paletteModifier), c.fire);
    radio(7).click();
    EXPECT_EQ(shown().palette, Options::Aqua);
    EXPECT_EQ(int(shown().paletteModifier), c.aqua);
}

// The two kinds of bad number are treated differently. A palette outside 0 to 7 falls back to 0
// and is not moved to the nearest end, so 9 gives 0 and not 7; a modifier is limited to its range,
// so 300 gives 255 and -5 gives 0. Text that is not a whole number, such as "12abc" or "1.5",
// counts as absent and gives the default, 127 for a modifier and 0 for the palette.
INSTANTIATE_TEST_SUITE_P(StoredStates, PaletteControlLoadTest,
    ::testing::Values(LoadCase {"fire", "palette=6\nfirePaletteModifier=200\naquaPaletteModifier=50\n", 6, 200, 50},
        LoadCase {"aqua", "palette=7\nfirePaletteModifier=10\naquaPaletteModifier=0\n", 7, 10, 0},
        LoadCase {"spectrum", "palette=5\n", 5, 127, 127},
        LoadCase {"palette above the range", "palette=9\n", 0, 127, 127},
        LoadCase {"palette below the range", "palette=-1\n", 0, 127, 127},
        LoadCase {
            "modifiers outside 0 to 255", "palette=1\nfirePaletteModifier=300\naquaPaletteModifier=-5\n", 1, 255, 0},
        LoadCase {"text of the wrong type", "palette=banana\nfirePaletteModifier=12abc\naquaPaletteModifier=1.5\n", 0,
            127, 127}),
    Testing::CaseName());

// A palette stored outside 0-7 used to leave the display on aqua with no key able to step on.
TEST_F(PaletteControlTest, KeysStepOnFromAPaletteStoredOutsideTheRange)
{
    Testing::writeSettingsFileText("[PaletteControl]\npalette=12\n");
    makePanel();
    panel->loadState();
    // The stored 12 has been loaded as palette 0, so one step on must give 1.
    requests.clear();
    panel->nextPalette();
    EXPECT_EQ(requests, (std::vector<std::string> {"palette 1"}));
    EXPECT_EQ(checkedPalette(), 1);
}

TEST_F(PaletteControlTest, NextAndPreviousWrapAroundAllEightPalettes)
{
    makePanel();
    panel->loadState();
    requests.clear();
    // From palette 0, one step back wraps to 7 and one step on wraps to 0 again. The eight steps
    // that follow visit 1 to 7 and end on 0, and passing 6 and 7 sends no modifier.
    panel->previousPalette();
    panel->nextPalette();
    for (int step = 0; step < 8; ++step) {
        panel->nextPalette();
    }
    EXPECT_EQ(requests,
        (std::vector<std::string> {"palette 7", "palette 0", "palette 1", "palette 2", "palette 3", "palette 4",
            "palette 5", "palette 6", "palette 7", "palette 0"}));
    EXPECT_EQ(checkedPalette(), 0);
}

// A click on the slider of the generated palette that is not selected selects that palette and leaves the slider
// where it was; a click on the selected one's slider moves it.
TEST_F(PaletteControlTest, ClickOnAReadOnlySliderSelectsItsPaletteWithoutMovingIt)
{
    makePanel();
    panel->loadState();
    // Makes fire the selected palette, which leaves the aqua slider read-only with its value at
    // 127.
    radio(6).click();
    ASSERT_TRUE(showPanel(*panel));
    requests.clear();

    // Two pixels inside the right edge, far from the middle value, so a slider that did move would
    // clearly show it.
    const QPoint farRight(aquaSlider().width() - 2, aquaSlider().height() / 2);
    QTest::mouseClick(&aquaSlider(), Qt::LeftButton, Qt::NoModifier, farRight);
    EXPECT_EQ(requests, (std::vector<std::string> {"palette 7"}));
    EXPECT_EQ(aquaSlider().value(), 127);
    EXPECT_FALSE(aquaSlider().isReadOnly());
    EXPECT_TRUE(fireSlider().isReadOnly());
    EXPECT_EQ(checkedPalette(), 7);

    QTest::mouseClick(&aquaSlider(), Qt::LeftButton, Qt::NoModifier, farRight);
    // The exact value depends on the slider's width and style, so the test asks for an increase
    // and then compares the request and the display with the value the slider reports.
    EXPECT_GT(aquaSlider().value(), 127);
    // Stops the test here if the request is missing, because the next line reads the second
    // element.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1], "modifier " + std::to_string(aquaSlider().value()));
    EXPECT_EQ(int(shown().paletteModifier), aquaSlider().value());
}

// Otherwise the wheel or a key would send a modifier that the display applies to the other, selected ramp.
TEST_F(PaletteControlTest, ReadOnlySliderIgnoresWheelAndKeysAndTakesNoFocus)
{
    makePanel();
    panel->loadState();
    radio(6).click();
    ASSERT_TRUE(showPanel(*panel));
    requests.clear();

    DynamicPaletteSlider& aqua = aquaSlider();
    EXPECT_EQ(aqua.focusPolicy(), Qt::NoFocus);
    const QPoint centre = aqua.rect().center();
    // An angle of 120 is one notch of an ordinary mouse wheel.
    QWheelEvent wheel(centre, aqua.mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
        Qt::NoScrollPhase, false);
    // Wheel and keys are delivered straight to the slider, so the result does not depend on focus;
    // the focus policy is checked separately above. End and Home would otherwise jump to the ends
    // of the range.
    QCoreApplication::sendEvent(&aqua, &wheel);
    for (const Qt::Key key : {Qt::Key_Right, Qt::Key_PageUp, Qt::Key_End, Qt::Key_Home}) {
        QTest::keyClick(&aqua, key);
    }
    EXPECT_TRUE(requests.empty());
    EXPECT_EQ(aqua.value(), 127);
    EXPECT_EQ(int(shown().paletteModifier), 127);

    // Editable, the same keys work.
    radio(7).click();
    requests.clear();
    EXPECT_NE(aqua.focusPolicy(), Qt::NoFocus);
    // One step from the untouched 127 gives 128, which also shows that the ignored keys left
    // nothing behind.
    QTest::keyClick(&aqua, Qt::Key_Right);
    EXPECT_EQ(requests, (std::vector<std::string> {"modifier 128"}));
}

// The strip on its own: which press and release pairs click a band.
TEST(StaticPaletteSelectorTest, PressAndReleaseOnOneBandClickIt)
{
    struct Case
    {
        const char* name;
        int height;
        int pressY;
        int releaseY;
        int clicked; // 0: nothing
    };
    // Bands are numbered from 1 and are a sixth of the height in whole pixels. At height 60 a band
    // has 10 rows, so rows 12 and 18 are both in band 2, while 15 and 25 differ and click nothing.
    // At height 65 a band still has 10 rows, so row 62 lies past the sixth band and is reported as
    // 7. At height 5 a band would have no rows, so there is no click. Row -3 needs its own check,
    // since -3 / 10 is 0 in C++, the same band as the press.
    const std::vector<Case> cases {
        {"press and release on the second band", 60, 12, 18, 2},
        {"top row", 60, 0, 0, 1},
        {"last row of the bottom band", 60, 59, 59, 6},
        {"press on the second band, release on the third", 60, 15, 25, 0},
        {"rows below the last whole band", 65, 62, 63, 7},
        {"a strip five pixels high", 5, 2, 2, 0},
        {"release dragged off the strip", 60, 3, -3, 0},
    };
    for (const Case& c : cases) {
        // A new strip and spy for each case keep a press or a count from carrying over to the
        // next.
        StaticPaletteSelector strip;
        strip.resize(256, c.height);
        QSignalSpy clicked(&strip, &StaticPaletteSelector::paletteClicked);
        QTest::mousePress(&strip, Qt::LeftButton, Qt::NoModifier, QPoint(100, c.pressY));
        QTest::mouseRelease(&strip, Qt::LeftButton, Qt::NoModifier, QPoint(100, c.releaseY));
        if (c.clicked == 0) {
            EXPECT_EQ(clicked.count(), 0) << c.name;
        } else {
            ASSERT_EQ(clicked.count(), 1) << c.name;
            EXPECT_EQ(clicked.front().front().toInt(), c.clicked) << c.name;
        }
    }
}

// In the pop-out, a band of the strip selects its palette; the rows below the last whole band select nothing.
TEST_F(PaletteControlTest, BandsOfTheStripSelectTheirPalette)
{
    makePanel();
    panel->loadState();
    ASSERT_TRUE(showPanel(*panel));
    auto& strip = part<StaticPaletteSelector>(*panel, "paletteImage");
    EXPECT_EQ(strip.pixmap(Qt::ReturnByValue).size(), QSize(256, 60)) << "the display's palette image";
    const int band = strip.height() / 6;
    // With a band of zero rows each click below would land on row 0.
    ASSERT_GT(band, 0);
    requests.clear();
    // Palette 0 comes last because it is already selected after the load; by then choosing it is a
    // real change. Each click aims at the middle of a band, and the strip's band number is one
    // more than the palette it selects.
    for (int palette : {3, 5, 0}) {
        QTest::mouseClick(&strip, Qt::LeftButton, Qt::NoModifier, QPoint(strip.width() / 2, palette * band + band / 2));
    }
    EXPECT_EQ(requests, (std::vector<std::string> {"palette 3", "palette 5", "palette 0"}));
    EXPECT_EQ(shown().palette, Options::Grey);

    // Three extra rows are too few to make each band taller, so they are left over below the
    // sixth. The strip alone would report band 7 for them, and the panel must not turn that into a
    // palette request.
    strip.setFixedHeight(6 * band + 3);
    // Lets pending layout events run, so that the strip has its new height before its last row is
    // worked out and clicked.
    QTest::qWait(0);
    requests.clear();
    QTest::mouseClick(&strip, Qt::LeftButton, Qt::NoModifier, QPoint(strip.width() / 2, strip.height() - 1));
    EXPECT_TRUE(requests.empty());
}

} // namespace
