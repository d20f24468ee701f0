#pragma once

#include "app/Application/LumoraApplication.h"
#include "app/Settings/SettingKeys.h"
#include "gui/Widgets/Containers/BasicPopOutWidget.h"

#include <QPointer>
#include <QString>
#include <cstdint>
#include <memory>
#include <string>

class QSettings;
class Ui_SettingsControls;

namespace CorvaneNerith::GUI::Widgets::Buttons {
class PopOutWidgetButton;
}

namespace CorvaneNerith::TalvexLumora {

class KeyboardShortcutConfigDialog;

// The application settings pop-out beside the sidebar's settings button: colour theme, the five display units, the
// keyboard shortcut editor, auto-connect and saving of sonar parameters, log compression, log folder and still-image
// format, the sound-velocity environment and the bandwidth limit. It owns the group "GeneralSettings" of the settings
// file and applies nothing itself: every choice leaves as a signal (the theme as a call on the application object)
// that the main window wires to its receiver.
//
// On uiConstructed it sets its controls from the file; the controls' own change signals then carry the stored
// values on, which is how they take effect at start-up: a list announces only an index other than the one it shows,
// switches and the fresh and salt water options always announce, a custom environment waits for the operator's next
// edit of the speed. Destruction (at shut-down, after the application object has gone) writes every key; the
// auto-connect and save-parameters switches write theirs at once, because the controller reads them. GUI thread
// only.
class SettingsControls : public GUI::Widgets::Containers::BasicPopOutWidget
{
    Q_OBJECT

public:
    // Opens to the right of the settings button.
    explicit SettingsControls(GUI::Widgets::Buttons::PopOutWidgetButton* settingsButton, QWidget* parent = nullptr);
    ~SettingsControls() override;

    SettingsControls(const SettingsControls&) = delete;
    SettingsControls& operator=(const SettingsControls&) = delete;

    KeyboardShortcutConfigDialog& getShortcutDialog() const { return *shortcutDialog; }

public slots:
    // Sets every control from the file, in the order the receivers need (units before the speed shown in them).
    void loadSettings();
    // The custom speed's unit follows the application's speed unit; the speed shown is converted into it.
    void updateSpeedSymbol();

signals:
    void distanceUnitChangeRequested(LumoraApplication::DistanceUnits unit);
    void areaUnitChangeRequested(LumoraApplication::AreaUnits unit);
    void speedUnitChangeRequested(LumoraApplication::SpeedUnits unit);
    void temperatureUnitChangeRequested(LumoraApplication::TemperatureUnits temperatureUnit);
    void pressureUnitChangeRequested(LumoraApplication::PressureUnits unit);
    // Speed of sound in metres per second (0 lets the sonar use its default) and salinity in parts per thousand.
    void newSonarEnvironmentRequested(double speedOfSound, double salinity);
    void newBandwidthLimitRequested(uint8_t bandwidthLimit);
    void logCompressionSettingChanged(bool compressionEnabled);
    // UTF-8 folder path.
    void newLogLocationRequested(std::string folder);
    // ".jpg" or ".png".
    void captureFormatSettingChanged(std::string extension);
    // The shortcut editor's start-up save is done; later saves are the operator's.
    void keyboardShortcutsInitialised();
    void keyboardShortcutsChanged();

private:
    void fillLists();
    void connectSignalsFromControls();
    void connectSignalsFromApplication();
    void saveSettings();
    // The folder the operator picks, starting in the given one; empty when cancelled.
    QString getFolderPathFromUser(const QString& folder);
    void autoConnectChanged(bool enabled);
    void saveSonarParamsChanged(bool enabled);
    void writeAtOnce(const Settings::FlagKey& key, bool value);
    void customSpeedEdited();
    void setSpeedInputEditable(bool editable);
    int getEnvironmentIndex() const;

    std::unique_ptr<Ui_SettingsControls> ui;
    // Gone before the panel at shut-down.
    QPointer<LumoraApplication> application;
    std::unique_ptr<QSettings> settings;
    std::unique_ptr<KeyboardShortcutConfigDialog> shortcutDialog;
    // Metres per second: the custom speed last loaded or accepted.
    double customSpeed;
    // A panel that never loaded writes nothing, so that its blank controls never replace the stored choices.
    bool loaded = false;
};

} // namespace CorvaneNerith::TalvexLumora
