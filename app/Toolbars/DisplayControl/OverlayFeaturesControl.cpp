#include "app/Toolbars/DisplayControl/OverlayFeaturesControl.h"

#include "app/Settings/SettingsFile.h"
#include "app/Settings/SettingsValues.h"
#include "app/Toolbars/ToolbarBase/PopOutSpacing.h"
#include "gui/Widgets/Buttons/PopOutWidgetButton.h"
#include "ui_OverlayFeaturesControl.h"

#include <QSettings>

namespace CorvaneNerith::TalvexLumora {

namespace {

using GUI::Widgets::Controls::ToggleSwitch;

const QString group = QStringLiteral("OverlayFeaturesControl");
const QString rangeArcsKey = QStringLiteral("rangeArcsEnabled");
const QString rangeLabelsKey = QStringLiteral("rangeLabelsEnabled");
const QString sectorLinesKey = QStringLiteral("sectorLinesEnabled");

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
    settings->beginGroup(group);
    ui->rangeArcsToggle->setState(Settings::readBool(*settings, rangeArcsKey, true));
    ui->rangeLabelsToggle->setState(Settings::readBool(*settings, rangeLabelsKey, true));
    ui->sectorLinesToggle->setState(Settings::readBool(*settings, sectorLinesKey, true));
    rememberStates();
    settings->endGroup();
}

void OverlayFeaturesControl::saveState()
{
    settings->beginGroup(group);
    settings->setValue(rangeArcsKey, ui->rangeArcsToggle->isEnabled());
    settings->setValue(rangeLabelsKey, ui->rangeLabelsToggle->isEnabled());
    settings->setValue(sectorLinesKey, ui->sectorLinesToggle->isEnabled());
    settings->endGroup();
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
