/*
 * Drives the rotation pop-out through its slider, preset buttons, arrow and page keys and stored
 * settings, and checks that all of them agree on one angle from 0 to 359. Each announced angle is
 * recorded and passed on to a fan display, so a test can compare what was sent, what the slider
 * and label show and what the display holds. A test first writes any settings it needs, then makes
 * the panel, and only then loads state or sends input.
 */
#include "app/Toolbars/DisplayControl/RotationControls.h"

#include "app/testing/AppTestSupport.h"
#include "app/tests/DisplayControlTestSupport.h"
#include "gui/Widgets/Buttons/PopOutWidgetButton.h"
#include "gui/Widgets/Buttons/SvgButton.h"
#include "talvex-visualisation/FanDisplay.h"

#include <QBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using namespace CorvaneNerith::TalvexLumora;
using namespace CorvaneNerith::TalvexLumora::DisplayControlTesting;
using CorvaneNerith::GUI::Widgets::Buttons::PopOutWidgetButton;
using CorvaneNerith::GUI::Widgets::Buttons::SvgButton;
using CorvaneNerith::Talvex::Visualisation::FanDisplay;

namespace {

// In the order of the row, which is also the order of their angles: 0, 90, 180 and 270 degrees.
const char* const presetNames[] = {"upPresetButton", "leftPresetButton", "downPresetButton", "rightPresetButton"};

// The pop-out, made once the settings file holds what a case needs, wired to a real fan display as the toolbar wires
// it, with every angle it announces.
class RotationControlsTest : public ::testing::Test
{
protected:
    void makePanel()
    {
        panel = std::make_unique<RotationControls>(&control);
        // The connection is made after construction, so nothing announced by the constructor is
        // recorded. The display changes through this handler alone, which makes its rotation
        // evidence that the panel announced the angle.
        QObject::connect(panel.get(), qOverload<int>(&BasicSliderPopOut::valueChanged), [this](int angle) {
            sent.push_back(angle);
            display.setRotation(angle);
        });
    }

    QSlider& slider() const { return part<QSlider>(*panel, "slider"); }
    QString valueText() const { return part<QLabel>(*panel, "valueLabel").text(); }
    float displayRotation() const { return display.getCurrentDisplaySettings().rotation; }

    // The checked presets by name; empty when none is.
    std::vector<std::string> checkedPresets() const
    {
        std::vector<std::string> checked;
        for (const char* name : presetNames) {
            if (part<SvgButton>(*panel, name).isChecked()) {
                checked.emplace_back(name);
            }
        }
        return checked;
    }

    // Sends a real press and release to the middle of the button, in the button's own coordinates,
    // so the click takes the path of user input. The tests show the panel first.
    void click(const char* preset) const
    {
        auto& button = part<SvgButton>(*panel, preset);
        QTest::mouseClick(&button, Qt::LeftButton, Qt::NoModifier, button.rect().center());
    }

    PopOutWidgetButton control;
    FanDisplay display;
    // Declared after the control and the display, so it is destroyed before them; the panel is
    // built with a pointer to the control.
    std::unique_ptr<RotationControls> panel;
    std::vector<int> sent;
};

TEST_F(RotationControlsTest, RowReadsCaptionSliderValuePresetsHandleWithoutStepButtons)
{
    makePanel();
    auto* row = qobject_cast<QBoxLayout*>(panel->layout());
    ASSERT_NE(row, nullptr);
    std::vector<std::string> shown;
    for (int i = 0; i < row->count(); ++i) {
        const QWidget* widget = row->itemAt(i)->widget();
        // Spacers and nested layouts have no widget. The panel is never shown here, so isVisible()
        // would be false for every child; isHidden() singles out those hidden explicitly.
        if (widget != nullptr && !widget->isHidden()) {
            shown.push_back(widget->objectName().toStdString());
        }
    }
    EXPECT_EQ(shown,
        (std::vector<std::string> {"sliderLabel", "slider", "valueLabel", "upPresetButton", "leftPresetButton",
            "downPresetButton", "rightPresetButton", "handle"}));
    EXPECT_EQ(part<QLabel>(*panel, "sliderLabel").text(), QStringLiteral("Rotation: "));
    EXPECT_EQ(valueText(), QStringLiteral("0\u00b0"));
    EXPECT_EQ(panel->width(), 346 + 168);
    for (const char* name : presetNames) {
        const auto& preset = part<SvgButton>(*panel, name);
        EXPECT_EQ(preset.size(), QSize(36, 36)) << name;
        EXPECT_TRUE(preset.isCheckable()) << name;
    }
}

// One click on a preset from a given start angle. An empty sent list means that the click must
// announce nothing because the angle is already set.
struct PresetCase
{
    std::string name;
    int startAngle;
    const char* preset;
    int angle; // afterwards
    std::vector<int> sent; // by the click
};

void PrintTo(const PresetCase& presetCase, std::ostream* out)
{
    *out << presetCase.name;
}

class RotationPresetTest : public RotationControlsTest, public ::testing::WithParamInterface<PresetCase>
{
};

// The preset shown checked always matches the angle, also after a click on the preset already checked, which leaves
// the angle (and so the display) as it was.
TEST_P(RotationPresetTest, ClickSetsItsAngleAndChecksOnlyItself)
{
    const PresetCase& c = GetParam();
    makePanel();
    panel->setSliderPosition(c.startAngle);
    ASSERT_TRUE(showPanel(*panel));
    // Setting the start angle may itself have been announced; clearing here leaves only what the
    // click sends.
    sent.clear();

    click(c.preset);

    // Comparing the whole list also rules out intermediate angles and repeats: down from 95 must
    // send 180 once, and left again at 90 must send nothing.
    EXPECT_EQ(sent, c.sent);
    EXPECT_EQ(slider().value(), c.angle);
    // By default a checkable button unchecks itself when clicked while checked, so the "again"
    // cases would end with an empty list if the panel did not keep the preset checked.
    EXPECT_EQ(checkedPresets(), std::vector<std::string> {c.preset});
    EXPECT_EQ(displayRotation(), static_cast<float>(c.angle));
    EXPECT_EQ(valueText(), QString::number(c.angle) + QStringLiteral("\u00b0"));
}

INSTANTIATE_TEST_SUITE_P(Presets, RotationPresetTest,
    ::testing::Values(PresetCase {"left from 0", 0, "leftPresetButton", 90, {90}},
        PresetCase {"down from 95", 95, "downPresetButton", 180, {180}},
        PresetCase {"right from 90", 90, "rightPresetButton", 270, {270}},
        PresetCase {"up from 359", 359, "upPresetButton", 0, {0}},
        PresetCase {"up again at 0", 0, "upPresetButton", 0, {}},
        PresetCase {"left again at 90", 90, "leftPresetButton", 90, {}}),
    Testing::CaseName());

TEST_F(RotationControlsTest, AnglesBetweenPresetsCheckNone)
{
    makePanel();
    EXPECT_EQ(checkedPresets(), std::vector<std::string> {"upPresetButton"});
    panel->setSliderPosition(180);
    EXPECT_EQ(checkedPresets(), std::vector<std::string> {"downPresetButton"});
    panel->setSliderPosition(95);
    // Moving from 180 to 95 has to uncheck the down preset without checking another, a state that
    // an exclusive button group does not reach through clicks.
    EXPECT_TRUE(checkedPresets().empty());
    EXPECT_EQ(displayRotation(), 95.0f);
}

struct KeyCase
{
    std::string name;
    int startAngle;
    Qt::Key key;
    int angle;
};

void PrintTo(const KeyCase& keyCase, std::ostream* out)
{
    *out << keyCase.name;
}

class RotationKeyTest : public RotationControlsTest, public ::testing::WithParamInterface<KeyCase>
{
};

// Arrow keys turn by 5 degrees, page keys by 45; the ends hold, so 359 never wraps to 0.
TEST_P(RotationKeyTest, KeysStepTheAngleWithoutWrapping)
{
    const KeyCase& c = GetParam();
    makePanel();
    panel->setSliderPosition(c.startAngle);
    ASSERT_TRUE(showPanel(*panel));
    // The key goes to the slider itself. A step that would pass an end stops there: 357 + 5 gives
    // 359 and 30 - 45 gives 0.
    QTest::keyClick(&slider(), c.key);
    EXPECT_EQ(slider().value(), c.angle);
    EXPECT_EQ(displayRotation(), static_cast<float>(c.angle));
}

INSTANTIATE_TEST_SUITE_P(Keys, RotationKeyTest,
    ::testing::Values(KeyCase {"right arrow", 90, Qt::Key_Right, 95}, KeyCase {"left arrow", 90, Qt::Key_Left, 85},
        KeyCase {"page up", 90, Qt::Key_PageUp, 135}, KeyCase {"page down", 90, Qt::Key_PageDown, 45},
        KeyCase {"left arrow at 0", 0, Qt::Key_Left, 0}, KeyCase {"page down near 0", 30, Qt::Key_PageDown, 0},
        KeyCase {"right arrow near 359", 357, Qt::Key_Right, 359},
        KeyCase {"page up at 359", 359, Qt::Key_PageUp, 359}),
    Testing::CaseName());

// One settings text and the angle loaded from it. The text is placed under the group header, so an
// empty one leaves a group without a stored angle.
struct StoredCase
{
    std::string name;
    std::string stored; // lines of the group in the settings file
    int angle;
};

void PrintTo(const StoredCase& storedCase, std::ostream* out)
{
    *out << storedCase.name;
}

class RotationLoadTest : public RotationControlsTest, public ::testing::WithParamInterface<StoredCase>
{
};

TEST_P(RotationLoadTest, LoadTakesTheStoredAngleWithinItsRange)
{
    const StoredCase& c = GetParam();
    Testing::writeSettingsFileText("[RotationControl]\n" + c.stored);
    makePanel();
    panel->loadState();
    // Numbers outside the range are limited to its nearer end, 400 to 359 and -10 to 0. Text that
    // is no int counts as 0, so 99999999999 gives 0 and not 359.
    EXPECT_EQ(slider().value(), c.angle);
    EXPECT_EQ(displayRotation(), static_cast<float>(c.angle));
}

INSTANTIATE_TEST_SUITE_P(Stored, RotationLoadTest,
    ::testing::Values(StoredCase {"empty file", "", 0}, StoredCase {"stored 270", "displayRotation=270\n", 270},
        StoredCase {"above the range", "displayRotation=400\n", 359},
        StoredCase {"below the range", "displayRotation=-10\n", 0}, StoredCase {"text", "displayRotation=banana\n", 0},
        StoredCase {"beyond int", "displayRotation=99999999999\n", 0}),
    Testing::CaseName());

TEST_F(RotationControlsTest, SaveWritesTheAngleThatTheNextLoadRestores)
{
    makePanel();
    panel->setSliderPosition(135);
    panel->saveState();
    EXPECT_EQ(Testing::readSetting(QStringLiteral("RotationControl/displayRotation")).toInt(), 135);

    // Assigning a new panel would build it before the old one is destroyed; resetting first keeps
    // two panels from sharing the control.
    panel.reset();
    sent.clear();
    makePanel();
    panel->loadState();
    // The display still holds 135 from the first panel and would prove nothing here. The cleared
    // list shows that the load itself announced the angle, and did so once.
    EXPECT_EQ(sent, std::vector<int> {135});
    EXPECT_EQ(valueText(), QStringLiteral("135\u00b0"));
    EXPECT_TRUE(checkedPresets().empty());
}

} // namespace
