/*
 * Builds the nine overlay displays, ties each to its switch and settings keys, and passes relayed
 * values on to them. The displays start without a parent and move onto the fan display in
 * placeDisplays; from then on the fan display may destroy them, so the methods check for null
 * before using one. Switching goes through the toggles: a toggle's signal shows or hides its
 * display and then has the arrangement place the displays again. Loading sets position and size
 * before the toggle, and saving reads back what is really shown. The table from getOverlays drives
 * loading, saving and switching off.
 */
#include "app/Overlays/AdditionalDisplays.h"

#include "app/Application/LumoraApplication.h"
#include "app/Application/MainWindowAccess.h"
#include "app/Application/PopOutSpacing.h"
#include "app/Overlays/AttitudeDisplayContainer.h"
#include "app/Overlays/CoordinateDisplay.h"
#include "app/Overlays/DisplayPlacement.h"
#include "app/Overlays/EnvironmentalConditionsDisplay.h"
#include "app/Overlays/FpsDisplay.h"
#include "app/Overlays/LogDateTimeDisplay.h"
#include "app/Overlays/OverlayArrangement.h"
#include "app/Overlays/SonarDetailsDisplay.h"
#include "app/Overlays/SonarParametersDisplay.h"
#include "app/Overlays/StatusDiagnosticsDisplay.h"
#include "app/Overlays/ZoomDisplayContainer.h"
#include "app/Settings/SettingsFile.h"
#include "app/Settings/SettingsGroup.h"
#include "app/Settings/SettingsValues.h"
#include "gui/Widgets/Bases/DraggableWidgetGroup.h"
#include "gui/Widgets/Buttons/PopOutWidgetButton.h"
#include "gui/Widgets/Controls/ToggleSwitch.h"
#include "gui/Widgets/GraphicsViews/PitchRollGraphicsView.h"
#include "talvex-visualisation/FanDisplay.h"
#include "talvex-visualisation/ZoomDisplay.h"
#include "ui_AdditionalDisplays.h"

#include <QSettings>
#include <cmath>
#include <vector>

namespace CorvaneNerith::TalvexLumora {

using GUI::Widgets::Bases::DraggableWidget;
using GUI::Widgets::Controls::ToggleSwitch;

namespace {

namespace Key = Settings::AdditionalDisplays;

} // namespace

const QPoint AdditionalDisplays::DefaultDisplayPosition(Key::defaultX, Key::defaultY);

// The order matters: the displays exist before the overlay table is read, setupUi has made the
// toggles that the table also holds, and the signals are connected last, when both ends of each
// connection are there.
AdditionalDisplays::AdditionalDisplays(GUI::Widgets::Buttons::PopOutWidgetButton* button, QWidget* parent)
    : BasicPopOutWidget(button, Right, popOutSpacing, parent)
    , ui(std::make_unique<Ui_AdditionalDisplays>())
    , application(LumoraApplication::instance())
    , settings(Settings::openSettingsFile())
{
    zoomDisplayContainer.reset(new ZoomDisplayContainer());
    attitudeDisplay.reset(new AttitudeDisplayContainer());
    // Created as a child of the attitude display, so it moves to the fan display along with it and
    // needs no placing of its own.
    pitchRollView.reset(new GUI::Widgets::GraphicsViews::PitchRollGraphicsView(attitudeDisplay));
    fpsDisplay.reset(new FpsDisplay());
    mousePositionDisplay.reset(new CoordinateDisplay());
    sonarParamsDisplay.reset(new SonarParametersDisplay());
    sonarDetailsDisplay.reset(new SonarDetailsDisplay());
    statusDiagnosticsDisplay.reset(new StatusDiagnosticsDisplay(nullptr));
    environmentDisplay.reset(new EnvironmentalConditionsDisplay(nullptr));
    logDateTimeDisplay.reset(new LogDateTimeDisplay(nullptr));

    ui->setupUi(this);
    setDragHandle(ui->frame);
    // Every display but the log time follows the window's right and bottom edges as the window is resized.
    arrangement = std::make_unique<OverlayArrangement>();
    // Needs the toggles from setupUi as well as the displays, since each table row holds both.
    for (const Overlay& overlay : getOverlays()) {
        arrangement->addDisplay(overlay.display, overlay.display != logDateTimeDisplay);
    }
    attitudeDisplay->layout()->addWidget(pitchRollView);
    // No attitude has come yet: the indicator's level horizon would pass for one.
    attitudeDisplay->clearReadings();
    adjustSize();
    configureSignals();
}

AdditionalDisplays::~AdditionalDisplays()
{
    // The members are still alive in the destructor's body, so saveState can read the displays,
    // the arrangement and the settings here.
    if (isVisible()) {
        saveState();
    }
}

// Built afresh on each call, so a display that the fan display has destroyed since the last call
// appears as null. Loops that use the display pointer must check it; the toggles belong to this
// pop-out's own form.
std::array<AdditionalDisplays::Overlay, 9> AdditionalDisplays::getOverlays() const
{
    return {{
        {&Key::zoom, zoomDisplayContainer, ui->zoomDisplayToggle},
        {&Key::attitude, attitudeDisplay, ui->attitudeDisplayToggle},
        {&Key::fps, fpsDisplay, ui->fpsDisplayToggle},
        {&Key::mousePosition, mousePositionDisplay, ui->mousePositionDisplayToggle},
        {&Key::sonarParams, sonarParamsDisplay, ui->paramsDisplayToggle},
        {&Key::sonarDetails, sonarDetailsDisplay, ui->detailsDisplayToggle},
        {&Key::statusDiagnostics, statusDiagnosticsDisplay, ui->statusDiagnosticsToggle},
        {&Key::environment, environmentDisplay, ui->environmentDisplayToggle},
        {&Key::logDateTime, logDateTimeDisplay, ui->logDateTimeDisplayToggle},
    }};
}

void AdditionalDisplays::configureSignals()
{
    // Connected while the toolbar is built, before the toolbar's own set-up, so that the displays live on the fan
    // display when the toolbar adds them to the drag group.
    connect(application, &LumoraApplication::uiConstructed, this, &AdditionalDisplays::placeDisplays);

    // Passing this as the context object makes Qt drop the connection when the manager is
    // destroyed, so no lambda runs with a dangling this.
    const auto switchWith
        = [this](ToggleSwitch* toggle, auto step) { connect(toggle, &ToggleSwitch::toggled, this, step); };
    switchWith(ui->zoomDisplayToggle, [this](bool on) { switchZoomDisplay(on); });
    switchWith(ui->attitudeDisplayToggle, [this](bool on) { switchAttitudeDisplay(on); });
    switchWith(ui->fpsDisplayToggle, [this](bool on) { switchFadedDisplay(fpsDisplay, on); });
    switchWith(ui->mousePositionDisplayToggle, [this](bool on) {
        Q_EMIT mouseTrackingRequired(on || ui->zoomDisplayToggle->isEnabled());
        switchFadedDisplay(mousePositionDisplay, on);
    });
    switchWith(ui->paramsDisplayToggle, [this](bool on) { switchFadedDisplay(sonarParamsDisplay, on); });
    switchWith(ui->detailsDisplayToggle, [this](bool on) { switchFadedDisplay(sonarDetailsDisplay, on); });
    switchWith(ui->statusDiagnosticsToggle, [this](bool on) { switchFadedDisplay(statusDiagnosticsDisplay, on); });
    switchWith(ui->environmentDisplayToggle, [this](bool on) { switchFadedDisplay(environmentDisplay, on); });
    switchWith(ui->logDateTimeDisplayToggle, [this](bool on) { switchFadedDisplay(logDateTimeDisplay, on); });

    // A double click on a display switches it off.
    connect(zoomDisplayContainer, &ZoomDisplayContainer::requestHide, ui->zoomDisplayToggle,
        [this] { ui->zoomDisplayToggle->setState(false); });
    // The cast gives null for a display of another class, which is then passed over. The hide
    // request goes to the toggle and not to the display, so the switch, the display and the
    // arrangement change together.
    for (const Overlay& overlay : getOverlays()) {
        if (auto* display = qobject_cast<AdditionalDisplayWidget*>(overlay.display)) {
            // Copied out of the row because the lambda outlives the temporary table that the loop
            // reference points into.
            ToggleSwitch* toggle = overlay.toggle;
            connect(display, &AdditionalDisplayWidget::requestHide, toggle, [toggle] { toggle->setState(false); });
        }
    }

    // From here on the manager's own signals are wired straight to the displays. Whoever emits
    // them needs to know only the manager, and Qt removes a connection when its display is
    // destroyed.
    connect(this, &AdditionalDisplays::newFrameRateReceived, fpsDisplay, &FpsDisplay::updateFrameRate);
    connect(this, &AdditionalDisplays::newDataRateReceived, fpsDisplay, &FpsDisplay::updateDataRate);
    connect(this, &AdditionalDisplays::ratesCleared, fpsDisplay, &FpsDisplay::clearRates);
    connect(this, &AdditionalDisplays::newParams, sonarParamsDisplay, &SonarParametersDisplay::updateValues);
    connect(this, &AdditionalDisplays::newFirmwareVersion, statusDiagnosticsDisplay,
        &StatusDiagnosticsDisplay::setFirmwareVersion);
    connect(this, &AdditionalDisplays::newTemperatureStatus, statusDiagnosticsDisplay,
        &StatusDiagnosticsDisplay::setTemperatureStatus);
    connect(this, &AdditionalDisplays::newInternalTemperature, statusDiagnosticsDisplay,
        &StatusDiagnosticsDisplay::setInternalTemperature);
    connect(this, &AdditionalDisplays::newCapabilities, statusDiagnosticsDisplay,
        &StatusDiagnosticsDisplay::setCapabilities);
    connect(this, &AdditionalDisplays::newTransmitCircuitFailure, statusDiagnosticsDisplay,
        &StatusDiagnosticsDisplay::setTransmitCircuitFailure);
    connect(this, &AdditionalDisplays::newSsblPauseReason, statusDiagnosticsDisplay,
        &StatusDiagnosticsDisplay::setSsblPauseReason);
    connect(this, &AdditionalDisplays::newEnvironmentalConditions, environmentDisplay,
        &EnvironmentalConditionsDisplay::updateEnvironmentalConditions);
    // Connected before clearReadings below. Qt calls slots in the order of their connection, so
    // the zone is set first and the readings are cleared after it; swapping the two connections
    // would swap those steps.
    connect(this, &AdditionalDisplays::logTimeZoneRetrieved, logDateTimeDisplay, &LogDateTimeDisplay::setLogTimeZone);
    // The zone comes before a log file's first frame: the file shows none of the readings before it.
    connect(this, &AdditionalDisplays::logTimeZoneRetrieved, this, &AdditionalDisplays::clearReadings);
    connect(this, &AdditionalDisplays::currentLogTime, logDateTimeDisplay, &LogDateTimeDisplay::setFrameTimestamp);
}

// May run more than once: parenting and hiding can be repeated, and the resize connection is made
// only once. Each run leaves the displays hidden, so a load has to follow for the stored ones to
// appear.
void AdditionalDisplays::placeDisplays()
{
    QWidget* fan = application != nullptr ? MainWindowAccess::getMainAreaWidget() : nullptr;
    if (fan == nullptr) {
        return;
    }
    attitudeDisplay->setParent(fan);
    pitchRollView->adjustSize();
    // An explicit hide is needed: Qt shows a child that was never hidden by a call as soon as its
    // parent is first shown.
    attitudeDisplay->hide();
    for (QWidget* display :
        std::initializer_list<QWidget*> {zoomDisplayContainer, fpsDisplay, mousePositionDisplay, sonarParamsDisplay,
            sonarDetailsDisplay, statusDiagnosticsDisplay, environmentDisplay, logDateTimeDisplay}) {
        display->setParent(fan);
        display->hide();
    }
    // Set after the displays have become children of the fan display, because only then are their
    // positions in its coordinates.
    arrangement->setArea(fan);
    // Qt::UniqueConnection refuses a second identical connection, so a repeated call does not make
    // one window resize arrange the displays twice. It works only with a member function as the
    // slot, not with a lambda.
    connect(MainWindowAccess::getResizeNews(), &MainWindowAccess::windowResized, this,
        &AdditionalDisplays::handleWindowResize, Qt::UniqueConnection);
}

void AdditionalDisplays::setZoomDisplay(Talvex::Visualisation::ZoomDisplay* zoomDisplay)
{
    // The container is null once the fan display has destroyed it.
    if (zoomDisplayContainer != nullptr) {
        zoomDisplayContainer->setZoomDisplay(zoomDisplay);
    }
}

void AdditionalDisplays::keepDisplaysClearOf(QWidget* widget)
{
    arrangement->setObstacle(widget);
}

void AdditionalDisplays::addWidgetsToGroup(GUI::Widgets::Bases::DraggableWidgetGroup& group)
{
    // The casts give the braced list a single element type, without which the loop could not
    // deduce one from the different display classes.
    for (DraggableWidget* display : {static_cast<DraggableWidget*>(zoomDisplayContainer),
             static_cast<DraggableWidget*>(fpsDisplay), static_cast<DraggableWidget*>(mousePositionDisplay),
             static_cast<DraggableWidget*>(sonarParamsDisplay), static_cast<DraggableWidget*>(sonarDetailsDisplay),
             static_cast<DraggableWidget*>(attitudeDisplay), static_cast<DraggableWidget*>(statusDiagnosticsDisplay),
             static_cast<DraggableWidget*>(environmentDisplay), static_cast<DraggableWidget*>(logDateTimeDisplay)}) {
        if (display != nullptr) {
            group.add(display);
        }
    }
}

// Common path of the switches whose displays fade. Visibility changes first and the arrangement
// hears of it afterwards; a display that is already destroyed is skipped altogether.
void AdditionalDisplays::switchFadedDisplay(AdditionalDisplayWidget* display, bool on)
{
    if (display == nullptr) {
        return;
    }
    display->setWidgetVisibility(on);
    arrangeSwitched(display, on);
}

// The tracking signal goes out before the null check, so its receivers hear of the switch even
// when the container no longer exists.
void AdditionalDisplays::switchZoomDisplay(bool on)
{
    if (on) {
        Q_EMIT mouseTrackingRequired(true);
    } else {
        Q_EMIT mouseTrackingRequired(ui->mousePositionDisplayToggle->isEnabled());
    }
    if (zoomDisplayContainer == nullptr) {
        return;
    }
    // Shown or hidden at once, without a fade.
    zoomDisplayContainer->setVisible(on);
    arrangeSwitched(zoomDisplayContainer, on);
    // The fan display draws the zoom outline only while the zoom overlay is shown.
    if (Talvex::Visualisation::ZoomDisplay* zoom = zoomDisplayContainer->getZoomDisplay()) {
        // Only schedules a repaint; the outline appears or goes with the fan display's next paint.
        zoom->getParentDisplay().update();
    }
}

void AdditionalDisplays::switchAttitudeDisplay(bool on)
{
    if (attitudeDisplay == nullptr) {
        return;
    }
    // Uses plain visibility although this display can fade. Its fading-out flag therefore stays
    // false, and isShown answers by the hidden state alone.
    attitudeDisplay->setVisible(on);
    arrangeSwitched(attitudeDisplay, on);
}

// Last step of each switch function. The arrangement first learns whether the display takes part
// and only then lays the displays out, so the layout already counts the change.
void AdditionalDisplays::arrangeSwitched(DraggableWidget* display, bool on)
{
    if (on) {
        arrangement->switchedOn(display);
    } else {
        arrangement->switchedOff(display);
    }
    // Also when the display was on already: a load places it again.
    arrangement->arrange();
}

// Used when saving: a display that is still fading out is not hidden yet, but is stored as off.
bool AdditionalDisplays::isShown(const DraggableWidget* display)
{
    // A display on its way out counts as switched off; the others are shown or hidden at once.
    if (const auto* faded = qobject_cast<const AdditionalDisplayWidget*>(display)) {
        return faded->isShownOnParent();
    }
    return !display->isHidden();
}

// The fan display's own resize has arranged the displays already when the window's size changed it; this catches a
// window resize that left the fan display's size alone.
void AdditionalDisplays::handleWindowResize(QSize, QSize)
{
    arrangement->arrangeAtOwnPlaces();
}

// For each display the steps run in a fixed order: move, resize, anchor, switch. The anchor takes
// the place just set, and the toggle comes last because its slot arranges the displays at once.
void AdditionalDisplays::loadState(Mode mode)
{
    {
        const Settings::SettingsGroup group(*settings, Key::group);
        for (const Overlay& overlay : getOverlays()) {
            if (overlay.display == nullptr) {
                continue;
            }
            overlay.display->move(group.read(overlay.keys->position));
            // Sized before switching on, so that the display is placed with the size it will have.
            if (overlay.keys->size.name != nullptr) {
                // Null until placeDisplays has run; there is then no area to bound the size by.
                const QWidget* fan = overlay.display->parentWidget();
                // With nothing stored, the display's present size is the default.
                const QSize stored = group.read(overlay.keys->size, overlay.display->size());
                // Without a fan display only the lower bound holds: a stored 100 x 80 with a size
                // hint of 120 x 60 gives 120 x 80.
                overlay.display->resize(fan != nullptr
                        ? DisplayPlacement::boundedSize(stored, overlay.display->sizeHint(), fan->size())
                        : stored.expandedTo(overlay.display->sizeHint()));
            }
            // Must follow the move and the resize, or the arrangement would keep the place from
            // before the load.
            arrangement->anchorHere(overlay.display);
            overlay.toggle->setState(group.read(overlay.keys->visible));
        }
    }

    // A new sonar or log file: the data rate of the one before is not its own.
    if (fpsDisplay != nullptr) {
        fpsDisplay->clearDataRate();
    }
    const bool live = mode == Live;
    ui->logDateTimeDisplayLabel->setVisible(!live);
    ui->logDateTimeDisplayToggle->setVisible(!live);
    // Done after the loop, which may just have switched this display on from its stored flag.
    if (live && logDateTimeDisplay != nullptr) {
        logDateTimeDisplay->hide();
    }
    // The log-time row has come or gone, so the pop-out takes the size of the rows that are left.
    adjustSize();
}

// Rows without a display are skipped, so their stored values stay as they were and are not
// overwritten with defaults.
void AdditionalDisplays::saveState()
{
    Settings::SettingsGroup group(*settings, Key::group);
    for (const Overlay& overlay : getOverlays()) {
        if (overlay.display == nullptr) {
            continue;
        }
        group.write(overlay.keys->visible, isShown(overlay.display));
        // Its own place, not where a crowded fan display may have pushed it.
        group.write(overlay.keys->position, arrangement->getPlaceToStore(overlay.display));
        // A key without a name marks a display whose size is not stored; loadState makes the same
        // test, and the two must agree.
        if (overlay.keys->size.name != nullptr) {
            group.write(overlay.keys->size, overlay.display->size());
        }
    }
}

// Goes through the toggles so that each display takes its normal way off, the arrangement
// included. No null check is needed here, as the switch functions make their own.
void AdditionalDisplays::hideAll()
{
    for (const Overlay& overlay : getOverlays()) {
        overlay.toggle->setState(false);
    }
}

void AdditionalDisplays::clearReadings()
{
    // The frame and data rates are the display's and the connection's own; the mouse position is no reading.
    for (AdditionalDisplayWidget* display :
        std::initializer_list<AdditionalDisplayWidget*> {attitudeDisplay, sonarParamsDisplay, sonarDetailsDisplay,
            statusDiagnosticsDisplay, environmentDisplay, logDateTimeDisplay}) {
        if (display != nullptr) {
            // A virtual call: a display's labels return to the texts they were built with, unless
            // its class overrides this.
            display->clearReadings();
        }
    }
}

// Both forms of the position are shown as they arrive; nothing here derives one from the other or
// checks that they agree.
void AdditionalDisplays::newMousePosition(double x, double y, double r, double theta)
{
    if (mousePositionDisplay != nullptr) {
        mousePositionDisplay->setCartesian(x, y);
        mousePositionDisplay->setPolar(r, theta);
    }
}

void AdditionalDisplays::sonarDetailsReceived(
    uint32_t serialNumber, const std::string& modelName, const std::string& ipAddress, const std::string& subnetMask)
{
    if (sonarDetailsDisplay == nullptr) {
        return;
    }
    sonarDetailsDisplay->setModelName(modelName);
    // std::to_string writes plain digits without grouping: 1234567 becomes "1234567".
    sonarDetailsDisplay->setSerialNumber(std::to_string(serialNumber));
    sonarDetailsDisplay->setIP(ipAddress);
    sonarDetailsDisplay->setSubnetMask(subnetMask);
}

void AdditionalDisplays::newAttitudeReceived(const DataProcessing::Orientation::Attitude& attitude)
{
    // Both are checked because the view is a child of the display and goes with it when the fan
    // display destroys them.
    if (pitchRollView == nullptr || attitudeDisplay == nullptr) {
        return;
    }
    // Not a number: the sonar measures no attitude (or the reading is broken), and no horizon is shown for it.
    const bool available = std::isfinite(attitude.pitch) && std::isfinite(attitude.roll);
    // Told before the early return, so that a broken reading also takes away the horizon of the
    // last good one.
    attitudeDisplay->setAttitudeAvailable(available);
    if (!available) {
        // The view keeps its last finite angles; a value that is not a number never reaches it.
        return;
    }
    // A pitch of 5 is handed on as -5, and a roll of -3 as 3.
    pitchRollView->setPitch(-attitude.pitch);
    pitchRollView->setRoll(-attitude.roll);
}

} // namespace CorvaneNerith::TalvexLumora
