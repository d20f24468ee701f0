/*
 * Ties three switches to three signals and to the stored settings, with a second set of states in
 * memory for the overlay toggle. Loading, single toggles and the overlay toggle all act through
 * setState, and the switches' toggled signals carry the result out. The switches hold the current
 * state; the saved members hold only what the overlay toggle brings back.
 */
#include "app/Toolbars/DisplayControl/OverlayFeaturesControl.h"

#include "app/Application/PopOutSpacing.h"
#include "app/Settings/SettingsFile.h"
#include "app/Settings/SettingsGroup.h"
#include "app/Settings/SettingsValues.h"
#include "gui/Widgets/Buttons/PopOutWidgetButton.h"
#include "ui_OverlayFeaturesControl.h"

#include <QSettings>

namespace CorvaneNerith::TalvexLumora {

namespace {

using GUI::Widgets::Controls::ToggleSwitch;

namespace Key = Settings::OverlayFeaturesControl;

// Reads isEnabled as the switch's on or off state, the same value that is stored and remembered
// below.
void invert(ToggleSwitch& toggle)
{
    toggle.setState(!toggle.isEnabled());
}

} // namespace

OverlayFeaturesControl::OverlayFeaturesControl(GUI::Widgets::Buttons::PopOutWidgetButton* button, QWidget* parent)
    : BasicPopOutWidget(button, Right, popOutSpacing, parent)
    , ui(std::make_unique<Ui_OverlayFeaturesControl>())
    , settings(Settings::openSettingsFile())
{
    ui->setupUi(this);
    adjustSize();
    setDragHandle(ui->frame);
    connect(ui->rangeArcsToggle, &ToggleSwitch::toggled, this, &OverlayFeaturesControl::setRangeArcs);
    connect(ui->rangeLabelsToggle, &ToggleSwitch::toggled, this, &OverlayFeaturesControl::setRangeLabels);
    connect(ui->sectorLinesToggle, &ToggleSwitch::toggled, this, &OverlayFeaturesControl::setSectorLines);
}

OverlayFeaturesControl::~OverlayFeaturesControl() = default;

void OverlayFeaturesControl::loadState()
{
    const Settings::SettingsGroup group(*settings, Key::group);
    ui->rangeArcsToggle->setState(group.read(Key::rangeArcs));
    ui->rangeLabelsToggle->setState(group.read(Key::rangeLabels));
    ui->sectorLinesToggle->setState(group.read(Key::sectorLines));
    // Gives the overlay toggle something to restore before its first use: with range arcs loaded
    // as on and then switched off by hand, toggleOverlay turns them on again.
    rememberStates();
}

void OverlayFeaturesControl::saveState()
{
    // Writes the switches as they stand; the remembered states are not stored.
    Settings::SettingsGroup group(*settings, Key::group);
    group.write(Key::rangeArcs, ui->rangeArcsToggle->isEnabled());
    group.write(Key::rangeLabels, ui->rangeLabelsToggle->isEnabled());
    group.write(Key::sectorLines, ui->sectorLinesToggle->isEnabled());
}

void OverlayFeaturesControl::toggleRangeArcs()
{
    invert(*ui->rangeArcsToggle);
}

void OverlayFeaturesControl::toggleRangeLabels()
{
    invert(*ui->rangeLabelsToggle);
}

void OverlayFeaturesControl::toggleSectorLines()
{
    invert(*ui->sectorLinesToggle);
}

void OverlayFeaturesControl::toggleOverlay()
{
    if (ui->rangeArcsToggle->isEnabled() || ui->rangeLabelsToggle->isEnabled() || ui->sectorLinesToggle->isEnabled()) {
        // Must come before the switches are cleared, or three offs would be remembered. With arcs
        // and labels on and sector lines off, this keeps true, true, false, and the next call
        // restores exactly that.
        rememberStates();
        ui->rangeArcsToggle->setState(false);
        ui->rangeLabelsToggle->setState(false);
        ui->sectorLinesToggle->setState(false);
    } else {
        ui->rangeArcsToggle->setState(savedRangeArcs);
        ui->rangeLabelsToggle->setState(savedRangeLabels);
        ui->sectorLinesToggle->setState(savedSectorLines);
    }
}

void OverlayFeaturesControl::rememberStates()
{
    savedRangeArcs = ui->rangeArcsToggle->isEnabled();
    savedRangeLabels = ui->rangeLabelsToggle->isEnabled();
    savedSectorLines = ui->sectorLinesToggle->isEnabled();
}

} // namespace CorvaneNerith::TalvexLumora
