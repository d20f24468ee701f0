// The main window's connections: the only place where the interface meets the controller and the application
// object. Toolbars, panels, overlays and the fan display never hold the controller or each other; the window connects
// them here, once, in its constructor.
//
// RECEIVER ORDER. Where one signal has several receivers, Qt calls them in the order in which they were connected, and
// the program relies on that order (the main toolbar changes its buttons before the window changes page and mode;
// the fan display takes an image before the display-control toolbar passes it on; the shortcut keys are reloaded
// before the window reports them saved). The order is kept by where each connection is made:
//   - the four passes run in this order: connectSignalsToController, connectSignalsToGui,
//     connectSignalsToApplication, connectSigalsInternal; the window's start state is connected after all four;
//   - inside each pass the components follow the order listed at the top of that pass;
//   - a component that is added later puts its connections into the pass and at the place that its description
//     names, never at the end of a pass for convenience. The multi-receiver table then holds:
//       controller connectedToSonar       main toolbar sonarConnected; display-control toolbar sonarConnected;
//                                         window onConnectedToSonar
//       controller disconnectedFromSonar  main toolbar resetToolbar; window resetGui
//       controller logFileOpened          main toolbar logfileOpened; window onOpenedLogFile
//       controller logFileClosed          main toolbar resetToolbar; window resetGui
//       controller newImage               fan display newImageReceived; display-control toolbar newParams
//                                         (the window passes the image on: while the export dialog is open the
//                                         playback toolbar's newImageReceived takes the fan display's place)
//       controller sonarDetails           display-control toolbar sonarDetailsReceived; window onReceiveSonarDetails
//       controller loggingStarted         capture toolbar loggingStarted; window: recording-time overlay shown
//       settings keyboardShortcutsChanged sonar-control, display-control, playback, capture toolbars loadShortcuts;
//                                         then the window's shortcut toast
//   - application uiConstructed handlers run: the toolbars' and the settings pop-out's own (connected while the form
//     is built), then the window's unit hand-over (connectSignalsToGui), then the window's start state.
// The receiver-order test (app/tests/LumoraWindowWiringTest.cpp) writes every receiver of these signals into one
// sequence; a component that joins a row adds its spy there.
//
// Every connection uses Qt's automatic type and every receiver lives on the GUI thread, so a controller signal
// emitted on a sonar's status thread arrives queued, once, in the order of emission. Images (with their readings),
// played frames, network-configuration replies and the data rate are handed to the GUI thread by the controller and
// emitted there.
#include "app/Application/LumoraApplication.h"
#include "app/Application/Notices.h"
#include "app/Controller/MainController.h"
#include "app/Overlays/RecordingTimeDisplay.h"
#include "app/Settings/SettingsControls.h"
#include "app/Toolbars/Capture/CaptureToolbar.h"
#include "app/Toolbars/DisplayControl/DisplayControlToolbar.h"
#include "app/Toolbars/MainToolbar/MainToolbar.h"
#include "app/Toolbars/Playback/BookmarkToastText.h"
#include "app/Toolbars/Playback/PlaybackToolbar.h"
#include "app/Toolbars/SonarControl/SonarControlToolbar.h"
#include "app/Window/LumoraWindow.h"
#include "talvex-visualisation/FanDisplay.h"
#include "ui_LumoraWindow.h"

#include <algorithm>

namespace CorvaneNerith::TalvexLumora {

using GUI::Widgets::Notifications::Toast;
using Talvex::Visualisation::FanDisplay;
namespace FanDisplayOptions = Talvex::Visualisation::FanDisplayOptions;

namespace {

constexpr int bookmarkPassedToastMs = 3500;

} // namespace

// Requests to the controller, in this order: main toolbar, sonar-control toolbar, settings pop-out, capture
// toolbar, playback toolbar. Each comes with its component.
void LumoraWindow::connectSignalsToController()
{
    MainToolbar* mainToolbar = ui->mainToolbar;
    QObject::connect(mainToolbar, &MainToolbar::connectToSonar, controller, &MainController::connectToSonar);
    QObject::connect(mainToolbar, &MainToolbar::disconnectFromSonar, controller, &MainController::disconnectFromSonar);
    QObject::connect(mainToolbar, &MainToolbar::openLogFile, controller, &MainController::openLogFile);
    QObject::connect(mainToolbar, &MainToolbar::closeLogFile, controller, &MainController::closeLogFile);

    SonarControlToolbar* sonarControls = ui->sonarControlToolbar;
    QObject::connect(sonarControls, &SonarControlToolbar::newRangeRequested, controller, &MainController::setRange);
    QObject::connect(sonarControls, &SonarControlToolbar::newGainRequested, controller, &MainController::setGain);
    QObject::connect(
        sonarControls, &SonarControlToolbar::newFrequencyRequested, controller, &MainController::setFrequency);
    QObject::connect(sonarControls, &SonarControlToolbar::newGammaRequested, controller, &MainController::setGamma);
    QObject::connect(
        sonarControls, &SonarControlToolbar::newGainAssistSettingRequested, controller, &MainController::setGainAssist);
    QObject::connect(
        sonarControls, &SonarControlToolbar::newGainBoostSettingRequested, controller, &MainController::setGainBoost);
    QObject::connect(
        sonarControls, &SonarControlToolbar::newFullBeamsSettingRequested, controller, &MainController::setFullBeams);
    QObject::connect(
        sonarControls, &SonarControlToolbar::newPingRateRequested, controller, &MainController::setPingRate);
    QObject::connect(
        sonarControls, &SonarControlToolbar::newNetworkConfigRequested, controller, &MainController::setNetworkConfig);

    SettingsControls* settings = settingsControls;
    QObject::connect(
        settings, &SettingsControls::newBandwidthLimitRequested, controller, &MainController::setBandwidthLimit);
    QObject::connect(
        settings, &SettingsControls::newSonarEnvironmentRequested, controller, &MainController::setEnvironmentParams);
    QObject::connect(
        settings, &SettingsControls::logCompressionSettingChanged, controller, &MainController::setLogCompression);
    QObject::connect(settings, &SettingsControls::newLogLocationRequested, controller, &MainController::setLogLocation);
    QObject::connect(
        settings, &SettingsControls::captureFormatSettingChanged, controller, &MainController::setCaptureFormat);

    CaptureToolbar* capture = ui->captureToolbar;
    QObject::connect(capture, &CaptureToolbar::startLogging, controller, &MainController::startLogging);
    QObject::connect(capture, &CaptureToolbar::stopLogging, controller, &MainController::stopLogging);
    QObject::connect(capture, &CaptureToolbar::stillCapture, controller, &MainController::stillCapture);
    // The bookmark marks the recording's current entry; the toolbar then asks for its title and comments.
    QObject::connect(capture, &CaptureToolbar::currentEntryIdRequested, this, [this, capture] {
        if (controller != nullptr) {
            capture->setCurrentEntryId(controller->getLastEntryID());
        }
    });
    // Told only once stored: a bookmark the recording refuses has the controller's warning instead.
    QObject::connect(capture, &CaptureToolbar::newBookmarkRequested, this,
        [this](int32_t entryId, const std::string& title, const std::string& comments) {
            if (controller != nullptr && controller->addBookmark(entryId, title, comments)) {
                Notices::showToast(*this, Toast::Success, QStringLiteral("Bookmark added!"), Notices::resultToastMs);
            }
        });

    PlaybackToolbar* playback = ui->playbackToolbar;
    QObject::connect(playback, &PlaybackToolbar::entryRequested, controller, &MainController::readLogEntry);
    QObject::connect(playback, &PlaybackToolbar::beginPlayback, controller, &MainController::beginPlayback);
    QObject::connect(playback, &PlaybackToolbar::stopPlayback, controller, &MainController::stopPlayback);
    QObject::connect(playback, &PlaybackToolbar::setLoopPlayback, controller, &MainController::setLoopPlayback);
    QObject::connect(playback, &PlaybackToolbar::speedRequested, controller, &MainController::setPlaybackSpeed);
    // The bookmark panel lists the new bookmark; no toast.
    QObject::connect(playback, &PlaybackToolbar::newBookmarkRequested, controller, &MainController::addBookmark);
    QObject::connect(playback, &PlaybackToolbar::updateBookmarkRequested, controller, &MainController::updateBookmark);
    QObject::connect(playback, &PlaybackToolbar::removeBookmarkRequested, controller, &MainController::removeBookmark);
    QObject::connect(playback, &PlaybackToolbar::exportToLog, controller, &MainController::exportToLog);
    QObject::connect(playback, &PlaybackToolbar::exportToLegacyLog, controller, &MainController::exportToLegacyLog);
    QObject::connect(playback, &PlaybackToolbar::exportToVideo, controller, &MainController::exportToVideo);
}

// News to the widgets, in this order: main toolbar; the application's units to the fan display; the controller's
// images to the fan display; the display-control toolbar's requests to the fan display; sonar-control toolbar; the
// fan display's and the controller's news to the display-control toolbar; playback toolbar; capture toolbar;
// recording-time overlay.
void LumoraWindow::connectSignalsToGui()
{
    MainToolbar* mainToolbar = ui->mainToolbar;
    QObject::connect(
        controller, &MainController::newVisibleSonarsList, mainToolbar, &MainToolbar::newVisibleSonarsList);
    QObject::connect(controller, &MainController::connectedToSonar, mainToolbar, &MainToolbar::sonarConnected);
    QObject::connect(controller, &MainController::disconnectedFromSonar, mainToolbar, &MainToolbar::resetToolbar);
    QObject::connect(controller, &MainController::logFileOpened, mainToolbar, &MainToolbar::logfileOpened);
    QObject::connect(controller, &MainController::logFileClosed, mainToolbar, &MainToolbar::resetToolbar);

    FanDisplay* fan = ui->talvexDisplay;
    // The units are lent: the fan display takes the new object at every change, before the old one goes.
    QObject::connect(application, &LumoraApplication::uiConstructed, this, [this, fan] {
        fan->setDistanceUnit(application->getDistanceUnit());
        fan->setAreaUnit(application->getAreaUnit());
    });
    QObject::connect(application, &LumoraApplication::distanceUnitChanged, this,
        [this, fan] { fan->setDistanceUnit(application->getDistanceUnit()); });
    QObject::connect(application, &LumoraApplication::areaUnitChanged, this,
        [this, fan] { fan->setAreaUnit(application->getAreaUnit()); });

    QObject::connect(controller, &MainController::newImage, this, &LumoraWindow::passImageOn);

    DisplayControlToolbar* displayControls = ui->displayControlsToolbar;
    QObject::connect(displayControls, &DisplayControlToolbar::changeRotation, fan, &FanDisplay::setRotation);
    // The display only inverts its mirror; the button changes state once per flip, so the two stay together.
    QObject::connect(
        displayControls, &DisplayControlToolbar::toggleHorizontalFlip, fan, [fan] { fan->horizontalFlip(); });
    QObject::connect(
        displayControls, &DisplayControlToolbar::newMeasurementModeRequested, fan, &FanDisplay::setMeasurementMode);
    QObject::connect(displayControls, &DisplayControlToolbar::mouseTrackingRequired, fan,
        [fan](bool required) { fan->setAttribute(Qt::WA_MouseTracking, required); });
    QObject::connect(displayControls, &DisplayControlToolbar::newPaletteRequested, fan,
        [fan](int palette) { fan->setPalette(static_cast<FanDisplayOptions::Palette>(palette)); });
    QObject::connect(displayControls, &DisplayControlToolbar::newPaletteModifierRequested, fan,
        [fan](int modifier) { fan->setPaletteModifier(static_cast<std::uint8_t>(std::clamp(modifier, 0, 255))); });
    QObject::connect(
        displayControls, &DisplayControlToolbar::newDespeckleLevelRequested, fan, &FanDisplay::setDespeckleLevel);
    QObject::connect(displayControls, &DisplayControlToolbar::newClampLevelRequested, fan, &FanDisplay::setClampLevel);
    QObject::connect(displayControls, &DisplayControlToolbar::setRangeArcs, fan,
        [fan](bool enabled) { fan->setOverlayFeature(FanDisplayOptions::RangeArcs, enabled); });
    QObject::connect(displayControls, &DisplayControlToolbar::setRangeLabels, fan,
        [fan](bool enabled) { fan->setOverlayFeature(FanDisplayOptions::RangeLabels, enabled); });
    QObject::connect(displayControls, &DisplayControlToolbar::setSectorLines, fan,
        [fan](bool enabled) { fan->setOverlayFeature(FanDisplayOptions::SectorLines, enabled); });

    SonarControlToolbar* sonarControls = ui->sonarControlToolbar;
    QObject::connect(controller, &MainController::sonarSpec, sonarControls, &SonarControlToolbar::newSonarSpec);
    QObject::connect(controller, &MainController::initialSonarParameters, sonarControls,
        &SonarControlToolbar::setOperatingParameters);
    QObject::connect(
        controller, &MainController::newNetworkConfig, sonarControls, &SonarControlToolbar::newNetworkConfig);
    QObject::connect(settingsControls, &SettingsControls::keyboardShortcutsChanged, sonarControls,
        &SonarControlToolbar::loadShortcuts);

    QObject::connect(fan, &FanDisplay::frameRateChanged, displayControls, &DisplayControlToolbar::newFrameRateReceived);
    QObject::connect(fan, &FanDisplay::newMousePosition, displayControls, &DisplayControlToolbar::newMousePosition);
    QObject::connect(controller, &MainController::newImage, displayControls, &DisplayControlToolbar::newParams);
    // Before the sonar's details and readings: those of the sonar or log file before go first.
    QObject::connect(
        controller, &MainController::connectedToSonar, displayControls, &DisplayControlToolbar::sonarConnected);
    QObject::connect(
        controller, &MainController::sonarDetails, displayControls, &DisplayControlToolbar::sonarDetailsReceived);
    QObject::connect(controller, &MainController::newAttitude, displayControls, &DisplayControlToolbar::newAttitude);
    QObject::connect(
        controller, &MainController::newFirmwareVersion, displayControls, &DisplayControlToolbar::newFirmwareVersion);
    QObject::connect(controller, &MainController::newTemperatureStatus, displayControls,
        &DisplayControlToolbar::newTemperatureStatus);
    QObject::connect(controller, &MainController::newInternalTemperature, displayControls,
        &DisplayControlToolbar::newInternalTemperature);
    QObject::connect(
        controller, &MainController::newSonarCapabilities, displayControls, &DisplayControlToolbar::newCapabilities);
    QObject::connect(controller, &MainController::newTransmitCircuitFailure, displayControls,
        &DisplayControlToolbar::newTransmitCircuitFailure);
    QObject::connect(
        controller, &MainController::newSsblPauseReason, displayControls, &DisplayControlToolbar::newSsblPauseReason);
    QObject::connect(controller, &MainController::newEnvironmentalConditions, displayControls,
        &DisplayControlToolbar::newEnvironmentalConditions);
    QObject::connect(
        controller, &MainController::newDataRate, displayControls, &DisplayControlToolbar::newDataRateReceived);
    // A lost sonar sends nothing: what the frame-rate display showed of it is no longer true.
    QObject::connect(controller, &MainController::sonarOffline, displayControls, &DisplayControlToolbar::ratesCleared);
    QObject::connect(settingsControls, &SettingsControls::keyboardShortcutsChanged, displayControls,
        &DisplayControlToolbar::loadShortcuts);
    QObject::connect(controller, &MainController::logTimeZoneRetrieved, displayControls,
        &DisplayControlToolbar::logTimeZoneRetrieved);
    QObject::connect(
        controller, &MainController::currentLogTime, displayControls, &DisplayControlToolbar::currentLogTime);

    PlaybackToolbar* playback = ui->playbackToolbar;
    QObject::connect(controller, &MainController::logEntriesCounted, playback, &PlaybackToolbar::logEntriesCounted);
    QObject::connect(
        controller, &MainController::logPlayTimeRetrieved, playback, &PlaybackToolbar::logPlayTimeReceived);
    QObject::connect(controller, &MainController::framePlayed, playback, &PlaybackToolbar::framePlayed);
    QObject::connect(controller, &MainController::newBookmarkList, playback, &PlaybackToolbar::newBookmarkList);
    QObject::connect(
        settingsControls, &SettingsControls::keyboardShortcutsChanged, playback, &PlaybackToolbar::loadShortcuts);

    CaptureToolbar* capture = ui->captureToolbar;
    QObject::connect(controller, &MainController::loggingStarted, capture, &CaptureToolbar::loggingStarted);
    QObject::connect(
        settingsControls, &SettingsControls::keyboardShortcutsChanged, capture, &CaptureToolbar::loadShortcuts);

    RecordingTimeDisplay* recordingTime = recordingTimeDisplay;
    // The window places this overlay by its own rule; the overlay displays make room for it wherever it stands.
    displayControls->keepOverlayDisplaysClearOf(recordingTime);
    QObject::connect(controller, &MainController::loggingStarted, recordingTime, [recordingTime] {
        // The bottom-right corner of the sonar page; a resize while recording moves it to the bottom centre.
        if (const QWidget* page = recordingTime->parentWidget()) {
            recordingTime->move(page->width() - recordingTime->width() - RecordingTimeDisplay::margin,
                page->height() - recordingTime->height() - RecordingTimeDisplay::margin);
        }
        recordingTime->startAndShow();
    });
    QObject::connect(controller, &MainController::loggingStopped, recordingTime, &RecordingTimeDisplay::resetAndHide);
}

// Unit choices to the application object: the settings pop-out.
void LumoraWindow::connectSignalsToApplication()
{
    SettingsControls* settings = settingsControls;
    QObject::connect(
        settings, &SettingsControls::distanceUnitChangeRequested, application, &LumoraApplication::changeDistanceUnit);
    QObject::connect(
        settings, &SettingsControls::areaUnitChangeRequested, application, &LumoraApplication::changeAreaUnit);
    QObject::connect(
        settings, &SettingsControls::speedUnitChangeRequested, application, &LumoraApplication::changeSpeedUnit);
    QObject::connect(settings, &SettingsControls::temperatureUnitChangeRequested, application,
        &LumoraApplication::changeTemperatureUnit);
    QObject::connect(
        settings, &SettingsControls::pressureUnitChangeRequested, application, &LumoraApplication::changePressureUnit);
}

// The window's own reactions, in this order: the controller to the window; the playback toolbar's export hand-over
// and bookmark toast; the settings pop-out's shortcut report.
void LumoraWindow::connectSigalsInternal()
{
    QObject::connect(controller, &MainController::connectedToSonar, this, &LumoraWindow::onConnectedToSonar);
    QObject::connect(controller, &MainController::connectionFailed, this, [this] {
        Notices::showToast(*this, Toast::Error, QStringLiteral("Failed to connect."), Notices::resultToastMs);
    });
    QObject::connect(controller, &MainController::sonarDetails, this, &LumoraWindow::onReceiveSonarDetails);
    QObject::connect(controller, &MainController::disconnectedFromSonar, this, &LumoraWindow::resetGui);
    QObject::connect(controller, &MainController::logFileOpened, this, &LumoraWindow::onOpenedLogFile);
    QObject::connect(controller, &MainController::logFileClosed, this, &LumoraWindow::resetGui);

    connectExportHandOver();
    // Titles and comments come from the file: kept to a few lines, shown as plain text.
    QObject::connect(ui->playbackToolbar, &PlaybackToolbar::bookmarkPassed, this,
        [this](const std::string& title, const std::string& comments) {
            Notices::showToast(*this, Toast::Info, makeBookmarkToastText(title, comments), bookmarkPassedToastMs);
        });
    // The shortcut editor's start-up save has reached the toolbars by now; only saves after it are reported.
    SettingsControls* settings = settingsControls;
    QObject::connect(settings, &SettingsControls::keyboardShortcutsInitialised, this, [this, settings] {
        if (shortcutToastConnected) {
            return;
        }
        shortcutToastConnected = true;
        QObject::connect(settings, &SettingsControls::keyboardShortcutsChanged, this, [this] {
            Notices::showToast(
                *this, Toast::Success, QStringLiteral("Keyboard shorcuts saved!"), Notices::resultToastMs);
        });
    });
}

// While the export dialog is open the controller's images go to its preview instead of the fan display. The images
// always pass through the window (passImageOn), which only changes where it sends them: no connection is made or
// undone, so the image's receivers keep their order and each frame is drawn once however often the dialog opens.
void LumoraWindow::connectExportHandOver()
{
    PlaybackToolbar* playback = ui->playbackToolbar;
    FanDisplay* fan = ui->talvexDisplay;
    QObject::connect(playback, &PlaybackToolbar::exportModalOpened, this, [this, playback, fan] {
        // The preview looks like the main display.
        Q_EMIT playback->displaySettingsReceived(fan->getCurrentDisplaySettings());
        if (controller == nullptr) {
            return;
        }
        exportPreviewShown = true;
        // The preview shows the first frame at once, where the whole range starts.
        controller->readLogEntry(0);
    });
    // The main display shows the next frame the controller sends.
    QObject::connect(playback, &PlaybackToolbar::exportModalClosed, this, [this] { exportPreviewShown = false; });
}

void LumoraWindow::passImageOn(const Talvex::TalvexImage& image)
{
    if (exportPreviewShown) {
        Q_EMIT ui->playbackToolbar->newImageReceived(image);
    } else {
        ui->talvexDisplay->newImageReceived(image);
    }
}

} // namespace CorvaneNerith::TalvexLumora
