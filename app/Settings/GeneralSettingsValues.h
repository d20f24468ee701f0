#pragma once

#include <QString>

class QSettings;

namespace CorvaneNerith::TalvexLumora {

// The settings panel's choices as the group "GeneralSettings" of the settings file keeps them. Reading never fails:
// a key that is missing, of the wrong type or outside its list gives that key's default, a bandwidth limit outside
// 10 to 100 is clamped into it, so that a hand-edited or damaged file starts the program as a first start would.
struct GeneralSettingsValues
{
    // Sizes of the panel's lists.
    static constexpr int themeCount = 4;
    static constexpr int distanceUnitCount = 3;
    static constexpr int areaUnitCount = 3;
    static constexpr int speedUnitCount = 5;
    static constexpr int temperatureUnitCount = 3;
    static constexpr int pressureUnitCount = 3;
    static constexpr int environmentCount = 3;
    static constexpr int captureFormatCount = 2;
    static constexpr int minimumBandwidthLimit = 10;
    static constexpr int maximumBandwidthLimit = 100;

    int themeIndex = 0; // dark
    int distanceUnitIndex = 0; // metres
    int areaUnitIndex = 0; // square metres
    int speedUnitIndex = 0; // metres per second
    int temperatureUnitIndex = 1; // Celsius
    int pressureUnitIndex = 1; // bar
    bool autoConnect = false;
    bool saveSonarParams = true;
    // The custom speed of sound in metres per second, whatever unit the panel shows it in.
    double manualSpeed = 1481.0;
    int environmentIndex = 0; // fresh water, salt water, custom
    int bandwidthLimit = 100;
    bool logCompression = false;
    QString logLocation; // the user's documents folder when absent
    int captureFormat = 0; // ".jpg", ".png"

    // Reads the group; the settings object must have no group open.
    static GeneralSettingsValues read(QSettings& settings);
    // Writes all fourteen keys into the group.
    void write(QSettings& settings) const;
};

} // namespace CorvaneNerith::TalvexLumora
