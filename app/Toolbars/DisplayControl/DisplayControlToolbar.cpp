#include "app/Toolbars/DisplayControl/DisplayControlToolbar.h"

#include "app/Application/LumoraApplication.h"
#include "app/Overlays/AdditionalDisplays.h"
#include "app/Settings/KeyboardShortcuts.h"
#include "app/Settings/SettingsValues.h"
#include "app/Toolbars/DisplayControl/FilterControls.h"
#include "app/Toolbars/DisplayControl/MeasuringTools.h"
#include "app/Toolbars/DisplayControl/OverlayFeaturesControl.h"
#include "app/Toolbars/DisplayControl/PaletteControl.h"
#include "app/Toolbars/DisplayControl/RotationControls.h"
#include "ui_DisplayControlToolbar.h"

#include <QFile>
#include <QSettings>

namespace CorvaneNerith::TalvexLumora {

using GUI::Widgets::Buttons::PopOutWidgetButton;
using GUI::Widgets::Buttons::SvgButton;

namespace {

namespace Key = KeyboardShortcuts::Key;

const QString flipKey = QStringLiteral("horizontalFlipButtonChecked");
const ToolbarBase::PopOutKeys rotationKeys {QStringLiteral("rotationControlDocked"),
    QStringLiteral("rotationControlPosition"), QStringLiteral("rotationButtonChecked")};
const ToolbarBase::PopOutKeys additionalDisplaysKeys {QStringLiteral("additionalDisplaysControlDocked"),
    QStringLiteral("additionalDisplaysControlPosition"), QStringLiteral("additionalDisplaysButtonChecked")};
const ToolbarBase::PopOutKeys measuringToolsKeys {QStringLiteral("measuringToolsControlDocked"),
    QStringLiteral("measuringToolsControlPosition"), QStringLiteral("measuringToolsButtonChecked")};

void decorate(SvgButton* button, const char* icon, const char* toolTip)
{
    button->loadImage(QFile(QString::fromLatin1(icon)));
    button->setToolTip(QString::fromUtf8(toolTip));
}

} // namespace

DisplayControlToolbar::DisplayControlToolbar(QWidget* parent)
    : ToolbarBase(parent)
    , ui(std::make_unique<Ui_DisplayControlToolbar>())
    , application(LumoraApplication::instance())
{
    ui->setupUi(this);
    squareButtons = {ui->paletteSelectButton, ui->filtersButton, ui->horizontalFlipButton, ui->rotationControlsButton,
        ui->additionalDisplaysButton, ui->measuringToolsButton, ui->overlayFeaturesButton};
    setUpButtons();
    addPopOut(paletteControl);
    addPopOut(filterControls);
    addPopOut(rotationControls);
    addPopOut(additionalDisplays);
    addPopOut(measuringTools);
    addPopOut(overlayFeaturesControl);
    configureSignalsFromUi();
    configureSignalsToUi();
    // Connected while the form is built, after the overlay display manager's own set-up (so its displays already
    // live on the fan display when they join the drag group) and before the shortcut editor exists (so the shortcuts
    // are there when its start-up save makes the toolbars read their keys).
    connect(application, &LumoraApplication::uiConstructed, this, &DisplayControlToolbar::finishSetUp);
}

DisplayControlToolbar::~DisplayControlToolbar()
{
    // Those the fan display destroyed first are null.
    delete overlayFeaturesControl.data();
    delete filterControls.data();
    delete additionalDisplays.data();
    delete measuringTools.data();
    delete paletteControl.data();
    delete rotationControls.data();
}

void DisplayControlToolbar::setUpButtons()
{
    decorate(ui->paletteSelectButton, ":/corvane-icons/Display-Controls/Palette.svg", "Palettes");
    paletteControl = new PaletteControl(ui->paletteSelectButton);
    ui->paletteSelectButton->setPopOutWidget(paletteControl);

    decorate(ui->filtersButton, ":/corvane-icons/Display-Controls/Filters.svg", "Filters");
    filterControls = new FilterControls(ui->filtersButton);
    ui->filtersButton->setPopOutWidget(filterControls);

    decorate(ui->horizontalFlipButton, ":/corvane-icons/Talvex/HorizontalFlip.svg",
        "Flip the sonar image (useful if the sonar is upside down)");

    decorate(ui->rotationControlsButton, ":/corvane-icons/Talvex/FanRotation.svg", "Rotation controls");
    rotationControls = new RotationControls(ui->rotationControlsButton);
    ui->rotationControlsButton->setPopOutWidget(rotationControls);

    decorate(
        ui->additionalDisplaysButton, ":/corvane-icons/Display-Controls/AdditionalDisplays.svg", "Additional displays");
    additionalDisplays = new AdditionalDisplays(ui->additionalDisplaysButton);
    ui->additionalDisplaysButton->setPopOutWidget(additionalDisplays);

    decorate(ui->measuringToolsButton, ":/corvane-icons/Measurement/Measure.svg", "Measuring tools");
    measuringTools = new MeasuringTools(ui->measuringToolsButton);
    ui->measuringToolsButton->setPopOutWidget(measuringTools);

    decorate(ui->overlayFeaturesButton, ":/corvane-icons/Talvex/Overlay.svg", "Overlay features");
    overlayFeaturesControl = new OverlayFeaturesControl(ui->overlayFeaturesButton);
    ui->overlayFeaturesButton->setPopOutWidget(overlayFeaturesControl);
}

void DisplayControlToolbar::configureSignalsFromUi()
{
    connect(rotationControls, qOverload<int>(&RotationControls::valueChanged), this,
        &DisplayControlToolbar::changeRotation);
    connect(ui->horizontalFlipButton, &QAbstractButton::toggled, this, &DisplayControlToolbar::toggleHorizontalFlip);
    connect(measuringTools, &MeasuringTools::newMeasurementModeRequested, this,
        &DisplayControlToolbar::newMeasurementModeRequested);
    connect(additionalDisplays, &AdditionalDisplays::mouseTrackingRequired, this,
        &DisplayControlToolbar::mouseTrackingRequired);
    connect(paletteControl, &PaletteControl::newPaletteRequested, this, &DisplayControlToolbar::newPaletteRequested);
    connect(paletteControl, &PaletteControl::newPaletteModifierRequested, this,
        &DisplayControlToolbar::newPaletteModifierRequested);
    connect(filterControls, &FilterControls::newDespeckleLevelRequested, this,
        &DisplayControlToolbar::newDespeckleLevelRequested);
    connect(
        filterControls, &FilterControls::newClampLevelRequested, this, &DisplayControlToolbar::newClampLevelRequested);
    connect(overlayFeaturesControl, &OverlayFeaturesControl::setRangeArcs, this, &DisplayControlToolbar::setRangeArcs);
    connect(
        overlayFeaturesControl, &OverlayFeaturesControl::setRangeLabels, this, &DisplayControlToolbar::setRangeLabels);
    connect(
        overlayFeaturesControl, &OverlayFeaturesControl::setSectorLines, this, &DisplayControlToolbar::setSectorLines);
}

void DisplayControlToolbar::configureSignalsToUi()
{
    AdditionalDisplays* displays = additionalDisplays;
    connect(this, &DisplayControlToolbar::newFrameRateReceived, displays, &AdditionalDisplays::newFrameRateReceived);
    connect(this, &DisplayControlToolbar::newDataRateReceived, displays, &AdditionalDisplays::newDataRateReceived);
    connect(this, &DisplayControlToolbar::newMousePosition, displays, &AdditionalDisplays::newMousePosition);
    connect(this, &DisplayControlToolbar::newParams, displays, &AdditionalDisplays::newParams);
    connect(this, &DisplayControlToolbar::sonarDetailsReceived, displays, &AdditionalDisplays::sonarDetailsReceived);
    connect(this, &DisplayControlToolbar::newAttitude, displays, &AdditionalDisplays::newAttitudeReceived);
    connect(this, &DisplayControlToolbar::newFirmwareVersion, displays, &AdditionalDisplays::newFirmwareVersion);
    connect(this, &DisplayControlToolbar::newTemperatureStatus, displays, &AdditionalDisplays::newTemperatureStatus);
    connect(
        this, &DisplayControlToolbar::newInternalTemperature, displays, &AdditionalDisplays::newInternalTemperature);
    connect(this, &DisplayControlToolbar::newCapabilities, displays, &AdditionalDisplays::newCapabilities);
    connect(this, &DisplayControlToolbar::newTransmitCircuitFailure, displays,
        &AdditionalDisplays::newTransmitCircuitFailure);
    connect(this, &DisplayControlToolbar::newSsblPauseReason, displays, &AdditionalDisplays::newSsblPauseReason);
    connect(this, &DisplayControlToolbar::newEnvironmentalConditions, displays,
        &AdditionalDisplays::newEnvironmentalConditions);
    connect(this, &DisplayControlToolbar::logTimeZoneRetrieved, displays, &AdditionalDisplays::logTimeZoneRetrieved);
    connect(this, &DisplayControlToolbar::currentLogTime, displays, &AdditionalDisplays::currentLogTime);
}

void DisplayControlToolbar::finishSetUp()
{
    createShortcuts();
    movePopOutsToFanDisplay();
    if (additionalDisplays != nullptr) {
        additionalDisplays->addWidgetsToGroup(DragGroup);
    }
}

void DisplayControlToolbar::createShortcuts()
{
    // Disabled until the toolbar is shown, so they never act on the home page.
    QShortcut* next = addShortcut();
    QShortcut* previous = addShortcut();
    QShortcut* overlay = addShortcut();
    connect(next, &QShortcut::activated, paletteControl, &PaletteControl::nextPalette);
    connect(previous, &QShortcut::activated, paletteControl, &PaletteControl::previousPalette);
    connect(overlay, &QShortcut::activated, overlayFeaturesControl, &OverlayFeaturesControl::toggleOverlay);
}

void DisplayControlToolbar::setZoomDisplay(Talvex::Visualisation::ZoomDisplay* zoomDisplay)
{
    if (additionalDisplays != nullptr) {
        additionalDisplays->setZoomDisplay(zoomDisplay);
    }
}

void DisplayControlToolbar::keepOverlayDisplaysClearOf(QWidget* widget)
{
    if (additionalDisplays != nullptr) {
        additionalDisplays->keepDisplaysClearOf(widget);
    }
}

void DisplayControlToolbar::loadShortcuts()
{
    // In the order the shortcuts are made.
    loadShortcutKeys(
        KeyboardShortcuts::Group::displayControl, {Key::nextPalette, Key::previousPalette, Key::toggleOverlay});
}

void DisplayControlToolbar::load(Mode mode)
{
    settings->beginGroup(QLatin1String(KeyboardShortcuts::Group::displayControl));
    // Only a change of state flips the image, so a stored state equal to the shown one leaves it alone.
    ui->horizontalFlipButton->setChecked(Settings::readBool(*settings, flipKey, false));
    loadPopOutState(rotationControls, *ui->rotationControlsButton, rotationKeys);
    if (rotationControls != nullptr) {
        rotationControls->loadState();
    }
    loadPopOutState(additionalDisplays, *ui->additionalDisplaysButton, additionalDisplaysKeys);
    if (additionalDisplays != nullptr) {
        additionalDisplays->loadState(mode);
    }
    loadPopOutState(measuringTools, *ui->measuringToolsButton, measuringToolsKeys);
    if (paletteControl != nullptr) {
        paletteControl->loadState();
    }
    if (overlayFeaturesControl != nullptr) {
        overlayFeaturesControl->loadState();
    }
    settings->endGroup();
}

void DisplayControlToolbar::save()
{
    settings->beginGroup(QLatin1String(KeyboardShortcuts::Group::displayControl));
    settings->setValue(flipKey, ui->horizontalFlipButton->isChecked());
    savePopOutState(rotationControls, *ui->rotationControlsButton, rotationKeys);
    if (rotationControls != nullptr) {
        rotationControls->saveState();
    }
    savePopOutState(additionalDisplays, *ui->additionalDisplaysButton, additionalDisplaysKeys);
    if (additionalDisplays != nullptr) {
        additionalDisplays->saveState();
    }
    savePopOutState(measuringTools, *ui->measuringToolsButton, measuringToolsKeys);
    if (paletteControl != nullptr) {
        paletteControl->saveState();
    }
    if (overlayFeaturesControl != nullptr) {
        overlayFeaturesControl->saveState();
    }
    settings->endGroup();
}

void DisplayControlToolbar::hideAll()
{
    ui->rotationControlsButton->setChecked(false);
    ui->paletteSelectButton->setChecked(false);
    ui->measuringToolsButton->setChecked(false);
    if (additionalDisplays != nullptr) {
        additionalDisplays->hideAll();
    }
    ui->additionalDisplaysButton->setChecked(false);
    ui->filtersButton->setChecked(false);
    ui->overlayFeaturesButton->setChecked(false);
    hide();
}

} // namespace CorvaneNerith::TalvexLumora
