/*
 * Builds six pop-out panels behind the toolbar's buttons and carries signals both ways: the
 * panels' requests leave as the toolbar's own signals, and incoming news is passed to
 * AdditionalDisplays through relay. The panels are built on demand, so the relays, the shortcut
 * handlers, load and save call buildPanels before they touch one. What is handed over earlier, the
 * zoom view and the widget to keep clear of, waits in members until createPanels passes it on.
 * Work that needs the finished interface is done in createPanels when the interface already
 * stands, and otherwise in finishSetUp.
 */
#include "app/Toolbars/DisplayControl/DisplayControlToolbar.h"

#include "app/Application/LumoraApplication.h"
#include "app/Overlays/AdditionalDisplays.h"
#include "app/Settings/SettingKeys.h"
#include "app/Toolbars/DisplayControl/FilterControls.h"
#include "app/Toolbars/DisplayControl/MeasuringTools.h"
#include "app/Toolbars/DisplayControl/OverlayFeaturesControl.h"
#include "app/Toolbars/DisplayControl/PaletteControl.h"
#include "app/Toolbars/DisplayControl/RotationControls.h"
#include "talvex-visualisation/ZoomDisplay.h"
#include "ui_DisplayControlToolbar.h"

#include <QFile>
#include <QSettings>

namespace CorvaneNerith::TalvexLumora {

using GUI::Widgets::Buttons::PopOutWidgetButton;
using GUI::Widgets::Buttons::SvgButton;

namespace {

namespace Key = Settings::DisplayControlToolbar;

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
    // Connected to toggled and not to clicked, so that a setChecked from load that changes the
    // state flips the image just as a click does.
    connect(ui->horizontalFlipButton, &QAbstractButton::toggled, this, &DisplayControlToolbar::toggleHorizontalFlip);
    // The relays can be connected before any panel exists, because each one looks up its target
    // only when its signal is emitted.
    configureSignalsToUi();
    // Connected while the form is built, before the shortcut editor exists, so that the shortcuts are there when its
    // start-up save makes the toolbars read their keys.
    connect(application, &LumoraApplication::uiConstructed, this, &DisplayControlToolbar::finishSetUp);
}

DisplayControlToolbar::~DisplayControlToolbar() = default;

void DisplayControlToolbar::setUpButtons()
{
    decorate(ui->paletteSelectButton, ":/corvane-icons/Display-Controls/Palette.svg", "Palettes");
    decorate(ui->filtersButton, ":/corvane-icons/Display-Controls/Filters.svg", "Filters");
    decorate(ui->horizontalFlipButton, ":/corvane-icons/Talvex/HorizontalFlip.svg",
        "Flip the sonar image (useful if the sonar is upside down)");
    decorate(ui->rotationControlsButton, ":/corvane-icons/Talvex/FanRotation.svg", "Rotation controls");
    decorate(
        ui->additionalDisplaysButton, ":/corvane-icons/Display-Controls/AdditionalDisplays.svg", "Additional displays");
    decorate(ui->measuringToolsButton, ":/corvane-icons/Measurement/Measure.svg", "Measuring tools");
    decorate(ui->overlayFeaturesButton, ":/corvane-icons/Talvex/Overlay.svg", "Overlay features");
}

// Builds all six panels in one go, each tied to its button and created on the same parent. The
// order matters: the panels come first, then the widgets that were waiting for the overlay display
// manager, then the placing of its displays, then the registration as pop-outs and the signals,
// and the drag group last.
void DisplayControlToolbar::createPanels()
{
    QWidget* parent = panelParent();
    paletteControl.reset(new PaletteControl(ui->paletteSelectButton, parent));
    ui->paletteSelectButton->setPopOutWidget(paletteControl);
    filterControls.reset(new FilterControls(ui->filtersButton, parent));
    ui->filtersButton->setPopOutWidget(filterControls);
    rotationControls.reset(new RotationControls(ui->rotationControlsButton, parent));
    ui->rotationControlsButton->setPopOutWidget(rotationControls);
    additionalDisplays.reset(new AdditionalDisplays(ui->additionalDisplaysButton, parent));
    ui->additionalDisplaysButton->setPopOutWidget(additionalDisplays);
    measuringTools.reset(new MeasuringTools(ui->measuringToolsButton, parent));
    ui->measuringToolsButton->setPopOutWidget(measuringTools);
    overlayFeaturesControl.reset(new OverlayFeaturesControl(ui->overlayFeaturesButton, parent));
    ui->overlayFeaturesButton->setPopOutWidget(overlayFeaturesControl);
    // Delivers what setZoomDisplay was given before the panels existed. The guarded pointer reads
    // null if that view has been destroyed in the meantime, and then there is nothing to hand on.
    if (zoomDisplay != nullptr) {
        additionalDisplays->setZoomDisplay(zoomDisplay);
    }
    if (displaysClearOf != nullptr) {
        additionalDisplays->keepDisplaysClearOf(displaysClearOf);
    }
    // The displays go onto the fan display before they join the drag group with the pop-outs.
    if (isInterfaceConstructed()) {
        additionalDisplays->placeDisplays();
    }

    addPopOut(paletteControl);
    addPopOut(filterControls);
    addPopOut(rotationControls);
    addPopOut(additionalDisplays);
    addPopOut(measuringTools);
    addPopOut(overlayFeaturesControl);
    configureSignalsFromUi();
    // While the interface is still being built this step is left to finishSetUp, which does it
    // after the pop-outs have moved to the fan display.
    if (isInterfaceConstructed()) {
        additionalDisplays->addWidgetsToGroup(DragGroup);
    }
}

// Connects signal to signal, so each request is emitted again by the toolbar with the same
// arguments and no code in between. Every panel must exist by now, since connect needs a live
// sender. Running it twice for the same panels would deliver each request twice.
void DisplayControlToolbar::configureSignalsFromUi()
{
    // qOverload picks the version of valueChanged that takes an int, the type changeRotation
    // carries.
    connect(rotationControls, qOverload<int>(&RotationControls::valueChanged), this,
        &DisplayControlToolbar::changeRotation);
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

// Each relay reaches the overlay display manager, built first when it is not yet.
template <typename... Arguments, typename Member>
void DisplayControlToolbar::relay(void (DisplayControlToolbar::*signal)(Arguments...), Member member)
{
    // The lambda reads additionalDisplays at each emission and does not capture the panel, so the
    // connection may be older than the panel. For example, newFrameRateReceived(25) runs
    // buildPanels and then calls newFrameRateReceived(25) on the manager. The toolbar is also the
    // context object, so the connection ends with it. The argument types are deduced from the
    // signal, and a member that cannot take them does not compile.
    connect(this, signal, this, [this, member](Arguments... arguments) {
        buildPanels();
        (additionalDisplays.get()->*member)(arguments...);
    });
}

// A signal reaches the overlay displays only if it has a line here. Signal and method share their
// name except in two pairs: newAttitude goes to newAttitudeReceived, and sonarConnected goes to
// clearReadings.
void DisplayControlToolbar::configureSignalsToUi()
{
    relay(&DisplayControlToolbar::newFrameRateReceived, &AdditionalDisplays::newFrameRateReceived);
    relay(&DisplayControlToolbar::newDataRateReceived, &AdditionalDisplays::newDataRateReceived);
    relay(&DisplayControlToolbar::ratesCleared, &AdditionalDisplays::ratesCleared);
    relay(&DisplayControlToolbar::newMousePosition, &AdditionalDisplays::newMousePosition);
    relay(&DisplayControlToolbar::newParams, &AdditionalDisplays::newParams);
    relay(&DisplayControlToolbar::sonarDetailsReceived, &AdditionalDisplays::sonarDetailsReceived);
    relay(&DisplayControlToolbar::newAttitude, &AdditionalDisplays::newAttitudeReceived);
    relay(&DisplayControlToolbar::newFirmwareVersion, &AdditionalDisplays::newFirmwareVersion);
    relay(&DisplayControlToolbar::newTemperatureStatus, &AdditionalDisplays::newTemperatureStatus);
    relay(&DisplayControlToolbar::newInternalTemperature, &AdditionalDisplays::newInternalTemperature);
    relay(&DisplayControlToolbar::newCapabilities, &AdditionalDisplays::newCapabilities);
    relay(&DisplayControlToolbar::newTransmitCircuitFailure, &AdditionalDisplays::newTransmitCircuitFailure);
    relay(&DisplayControlToolbar::newSsblPauseReason, &AdditionalDisplays::newSsblPauseReason);
    relay(&DisplayControlToolbar::newEnvironmentalConditions, &AdditionalDisplays::newEnvironmentalConditions);
    relay(&DisplayControlToolbar::logTimeZoneRetrieved, &AdditionalDisplays::logTimeZoneRetrieved);
    relay(&DisplayControlToolbar::currentLogTime, &AdditionalDisplays::currentLogTime);
    relay(&DisplayControlToolbar::sonarConnected, &AdditionalDisplays::clearReadings);
}

// Runs when the application announces the finished interface. The panels may not have been needed
// yet; then there are no overlay displays to group here, and createPanels adds them itself when it
// runs later.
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
    // These three calls and the key list in loadShortcuts must keep the same order: next,
    // previous, overlay. A swap on one side only would give one action the key of another.
    QShortcut* previous = addShortcut();
    QShortcut* overlay = addShortcut();
    // A key may be pressed before any pop-out was opened, so each handler builds the panels first
    // and reads its panel pointer only afterwards.
    connect(next, &QShortcut::activated, this, [this] {
        buildPanels();
        paletteControl->nextPalette();
    });
    connect(previous, &QShortcut::activated, this, [this] {
        buildPanels();
        paletteControl->previousPalette();
    });
    connect(overlay, &QShortcut::activated, this, [this] {
        buildPanels();
        overlayFeaturesControl->toggleOverlay();
    });
}

void DisplayControlToolbar::setZoomDisplay(Talvex::Visualisation::ZoomDisplay* display)
{
    // Handed on when the overlay display manager is built; until then the view stays with the fan display, hidden
    // like the rest of the sonar page.
    zoomDisplay = display;
    // With the panels built, even a null display is passed on, whereas createPanels skips a null
    // one.
    if (additionalDisplays != nullptr) {
        additionalDisplays->setZoomDisplay(display);
    }
}

void DisplayControlToolbar::keepOverlayDisplaysClearOf(QWidget* widget)
{
    // Kept until the overlay display manager is built, like the zoom view.
    displaysClearOf = widget;
    if (additionalDisplays != nullptr) {
        additionalDisplays->keepDisplaysClearOf(widget);
    }
}

void DisplayControlToolbar::loadShortcuts()
{
    // In the order the shortcuts are made.
    loadShortcutKeys({Key::nextPalette, Key::previousPalette, Key::toggleOverlay});
}

void DisplayControlToolbar::load(Mode mode)
{
    // The state below is written into the panels, so they must exist first. The null checks that
    // follow are still needed, because the panels live on the fan display and their guarded
    // pointers read null once it has destroyed them.
    buildPanels();
    const Settings::SettingsGroup group(*settings, Key::group);
    // Only a change of state flips the image, so a stored state equal to the shown one leaves it alone.
    ui->horizontalFlipButton->setChecked(group.read(Key::horizontalFlip));
    loadPopOutState(rotationControls, *ui->rotationControlsButton, group, Key::rotation);
    if (rotationControls != nullptr) {
        rotationControls->loadState();
    }
    loadPopOutState(additionalDisplays, *ui->additionalDisplaysButton, group, Key::additionalDisplays);
    if (additionalDisplays != nullptr) {
        additionalDisplays->loadState(mode);
    }
    loadPopOutState(measuringTools, *ui->measuringToolsButton, group, Key::measuringTools);
    // Palettes and overlay features restore only their own settings. Unlike rotation, the
    // additional displays and measuring tools, their pop-outs get no loadPopOutState call, and the
    // filter controls are not restored here at all.
    if (paletteControl != nullptr) {
        paletteControl->loadState();
    }
    if (overlayFeaturesControl != nullptr) {
        overlayFeaturesControl->loadState();
    }
}

void DisplayControlToolbar::save()
{
    // A save may come before any pop-out was opened. Building the panels here gives the calls
    // below something to read; without it the null checks would skip the panels' own saves.
    buildPanels();
    Settings::SettingsGroup group(*settings, Key::group);
    // The button's state stands for the mirror, and load feeds it back through setChecked: a
    // stored true flips the image once if the button is unchecked and does nothing if it is
    // already checked.
    group.write(Key::horizontalFlip, ui->horizontalFlipButton->isChecked());
    savePopOutState(rotationControls, *ui->rotationControlsButton, group, Key::rotation);
    if (rotationControls != nullptr) {
        rotationControls->saveState();
    }
    savePopOutState(additionalDisplays, *ui->additionalDisplaysButton, group, Key::additionalDisplays);
    if (additionalDisplays != nullptr) {
        additionalDisplays->saveState();
    }
    savePopOutState(measuringTools, *ui->measuringToolsButton, group, Key::measuringTools);
    if (paletteControl != nullptr) {
        paletteControl->saveState();
    }
    if (overlayFeaturesControl != nullptr) {
        overlayFeaturesControl->saveState();
    }
}

// Does not build the panels: unchecking the buttons needs none, and if the overlay display manager
// does not exist yet, it has no displays to hide.
void DisplayControlToolbar::hideAll()
{
    ui->rotationControlsButton->setChecked(false);
    ui->paletteSelectButton->setChecked(false);
    ui->measuringToolsButton->setChecked(false);
    // The overlay displays are separate from the pop-out that their button opens, so the manager
    // is told to hide them in addition to the button being unchecked.
    if (additionalDisplays != nullptr) {
        additionalDisplays->hideAll();
    }
    ui->additionalDisplaysButton->setChecked(false);
    ui->filtersButton->setChecked(false);
    ui->overlayFeaturesButton->setChecked(false);
    hide();
}

} // namespace CorvaneNerith::TalvexLumora
