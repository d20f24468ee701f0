/*
 * Adds four preset buttons to the slider pop-out and keeps their check marks in step with the
 * angle. The slider position is the only record of the angle: presets and loadState set it,
 * saveState reads it, and its valueChanged signal leads back to checkPresetOf. The buttons have to
 * exist before the connections are made and before the first check.
 */
#include "app/Toolbars/DisplayControl/RotationControls.h"

#include "app/Settings/SettingsFile.h"
#include "app/Settings/SettingsGroup.h"
#include "gui/Widgets/Buttons/PopOutWidgetButton.h"
#include "gui/Widgets/Buttons/SvgButton.h"

#include <QBoxLayout>
#include <QFile>
#include <QSettings>
#include <utility>

namespace CorvaneNerith::TalvexLumora {

namespace {

using GUI::Widgets::Buttons::SvgButton;

// Taken from the settings entry, so the slider and the stored value share one upper limit.
constexpr int maximumAngle = Settings::RotationControl::displayRotation.highest;
constexpr int singleStep = 5;
constexpr int pageStep = 45;
constexpr int presetSize = 36;
// Four preset buttons and the layout's spacing before each.
constexpr int presetsWidth = 4 * (presetSize + 6);

namespace Key = Settings::RotationControl;

SvgButton* makePresetButton(const QString& icon, const char* name)
{
    auto* button = new SvgButton(QFile(icon));
    button->setObjectName(QString::fromLatin1(name));
    button->setFixedSize(presetSize, presetSize);
    button->setCheckable(true);
    // The presets must not exclude each other, because at an angle such as 45 none of them may be
    // checked, and an exclusive group would not let its last checked button be cleared.
    button->setAutoExclusive(false);
    button->setProperty("class", QStringLiteral("inverted"));
    button->setScalingMode(GUI::Widgets::Bases::ScalableWidget::NoScaling);
    return button;
}

} // namespace

RotationControls::RotationControls(GUI::Widgets::Buttons::PopOutWidgetButton* button, QWidget* parent)
    : BasicSliderPopOut(button, "Rotation: ", 0, maximumAngle, singleStep, pageStep, "\u00b0", 1.0f, false, parent)
    , settings(Settings::openSettingsFile())
{
    upPresetButton = makePresetButton(QStringLiteral(":/corvane-icons/Talvex/FanOrientationUp.svg"), "upPresetButton");
    leftPresetButton
        = makePresetButton(QStringLiteral(":/corvane-icons/Talvex/FanOrientationLeft.svg"), "leftPresetButton");
    downPresetButton
        = makePresetButton(QStringLiteral(":/corvane-icons/Talvex/FanOrientationDown.svg"), "downPresetButton");
    rightPresetButton
        = makePresetButton(QStringLiteral(":/corvane-icons/Talvex/FanOrientationRight.svg"), "rightPresetButton");

    // Widens the pop-out by 4 * (36 + 6) = 168 pixels to make room for the presets.
    resize(width() + presetsWidth, height());

    // Before the drag handle, the layout's last item.
    auto* row = qobject_cast<QBoxLayout*>(layout());
    // Each preset goes in just before the last item, which moves up by one, so the buttons end up
    // in the order of this list. The row is used without a null test: the base class must provide
    // a box layout.
    for (SvgButton* preset : {upPresetButton, leftPresetButton, downPresetButton, rightPresetButton}) {
        row->insertWidget(row->count() - 1, preset);
    }

    configurePresetButtonConnections();
    // The connection reports only later changes, so the starting angle gets its check mark here.
    checkPresetOf(getSliderPosition());
}

RotationControls::~RotationControls() = default;

void RotationControls::loadState()
{
    const Settings::SettingsGroup group(*settings, Key::group);
    setSliderPosition(group.read(Key::displayRotation));
}

void RotationControls::saveState()
{
    Settings::SettingsGroup group(*settings, Key::group);
    group.write(Key::displayRotation, getSliderPosition());
}

void RotationControls::configurePresetButtonConnections()
{
    const std::pair<SvgButton*, int> presets[]
        = {{upPresetButton, 0}, {leftPresetButton, 90}, {downPresetButton, 180}, {rightPresetButton, 270}};
    for (const auto& [preset, angle] : presets) {
        connect(preset, &QAbstractButton::clicked, this, [this, angle = angle] {
            setSliderPosition(angle);
            // A click on the preset already shown unchecks it and leaves the angle as it is, which announces
            // nothing: its check mark is put back here.
            checkPresetOf(getSliderPosition());
        });
    }
    // The signal is overloaded, so the int version has to be named.
    connect(this, qOverload<int>(&BasicSliderPopOut::valueChanged), this, &RotationControls::checkPresetOf);
}

// At 90 only the left preset is checked; at 91 none is. setChecked does not emit clicked, so the
// preset handlers do not run again from here.
void RotationControls::checkPresetOf(int angle)
{
    upPresetButton->setChecked(angle == 0);
    leftPresetButton->setChecked(angle == 90);
    downPresetButton->setChecked(angle == 180);
    rightPresetButton->setChecked(angle == 270);
}

} // namespace CorvaneNerith::TalvexLumora
