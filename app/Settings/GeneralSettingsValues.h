#pragma once

#include "app/Settings/SettingKeys.h"

#include <QString>

class QSettings;

namespace CorvaneNerith::TalvexLumora {

// The settings panel's choices as the group "GeneralSettings" of the settings file keeps them. Reading never fails:
// a key that is missing, of the wrong type or outside its list gives that key's default, a bandwidth limit outside
// 10 to 100 is clamped into it, so that a hand-edited or damaged file starts the program as a first start would.
struct GeneralSettingsValues
{
    // Defaults and limits: the table of keys (SettingKeys.h).
    int themeIndex = Settings::GeneralSettings::themeIndex.fallback;
    int distanceUnitIndex = Settings::GeneralSettings::distanceUnitIndex.fallback;
    int areaUnitIndex = Settings::GeneralSettings::areaUnitIndex.fallback;
    int speedUnitIndex = Settings::GeneralSettings::speedUnitIndex.fallback;
    int temperatureUnitIndex = Settings::GeneralSettings::temperatureUnitIndex.fallback;
    int pressureUnitIndex = Settings::GeneralSettings::pressureUnitIndex.fallback;
    bool autoConnect = Settings::GeneralSettings::autoConnect.fallback;
    bool saveSonarParams = Settings::GeneralSettings::saveSonarParams.fallback;
    // The custom speed of sound in metres per second, whatever unit the panel shows it in.
    double manualSpeed = Settings::GeneralSettings::manualSpeed.fallback;
    int environmentIndex = Settings::GeneralSettings::environmentIndex.fallback; // fresh water, salt water, custom
    int bandwidthLimit = Settings::GeneralSettings::bandwidthLimit.fallback;
    bool logCompression = Settings::GeneralSettings::logCompression.fallback;
    QString logLocation; // the user's documents folder when absent
    int captureFormat = Settings::GeneralSettings::captureFormat.fallback; // ".jpg", ".png"

    // Reads the group; the settings object must have no group open.
    static GeneralSettingsValues read(QSettings& settings);
    // Writes all fourteen keys into the group.
    void write(QSettings& settings) const;
};

} // namespace CorvaneNerith::TalvexLumora
