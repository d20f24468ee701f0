/*
 * Copies the settings between a struct and one group of a QSettings object, a key from the table
 * for each field. Reading and writing list the same fourteen keys, and the two lists must be kept
 * in step: a field missing from one would be saved but not restored, or the reverse.
 */
#include "app/Settings/GeneralSettingsValues.h"

#include "app/Settings/SettingsGroup.h"

#include <QSettings>

namespace CorvaneNerith::TalvexLumora {

GeneralSettingsValues GeneralSettingsValues::read(QSettings& settings)
{
    namespace Key = Settings::GeneralSettings;
    const Settings::SettingsGroup group(settings, Key::group);
    // Starts out with the defaults, so a field without a read below would silently keep its
    // default.
    GeneralSettingsValues values;
    // The key carries the fallback and limits, so they are changed in the table of keys and not
    // here.
    values.themeIndex = group.read(Key::themeIndex);
    values.distanceUnitIndex = group.read(Key::distanceUnitIndex);
    values.areaUnitIndex = group.read(Key::areaUnitIndex);
    values.speedUnitIndex = group.read(Key::speedUnitIndex);
    values.temperatureUnitIndex = group.read(Key::temperatureUnitIndex);
    values.pressureUnitIndex = group.read(Key::pressureUnitIndex);
    values.autoConnect = group.read(Key::autoConnect);
    values.saveSonarParams = group.read(Key::saveSonarParams);
    values.manualSpeed = group.read(Key::manualSpeed);
    values.environmentIndex = group.read(Key::environmentIndex);
    values.bandwidthLimit = group.read(Key::bandwidthLimit);
    values.logCompression = group.read(Key::logCompression);
    values.logLocation = group.read(Key::logLocation);
    values.captureFormat = group.read(Key::captureFormat);
    return values;
}

void GeneralSettingsValues::write(QSettings& settings) const
{
    namespace Key = Settings::GeneralSettings;
    // Values are passed on as they stand, with no check in this function. Nor is sync() called
    // here, so when the file itself is updated is up to QSettings and the caller.
    Settings::SettingsGroup group(settings, Key::group);
    group.write(Key::themeIndex, themeIndex);
    group.write(Key::distanceUnitIndex, distanceUnitIndex);
    group.write(Key::areaUnitIndex, areaUnitIndex);
    group.write(Key::speedUnitIndex, speedUnitIndex);
    group.write(Key::temperatureUnitIndex, temperatureUnitIndex);
    group.write(Key::pressureUnitIndex, pressureUnitIndex);
    group.write(Key::autoConnect, autoConnect);
    group.write(Key::saveSonarParams, saveSonarParams);
    group.write(Key::manualSpeed, manualSpeed);
    group.write(Key::environmentIndex, environmentIndex);
    group.write(Key::bandwidthLimit, bandwidthLimit);
    group.write(Key::logCompression, logCompression);
    group.write(Key::logLocation, logLocation);
    group.write(Key::captureFormat, captureFormat);
}

} // namespace CorvaneNerith::TalvexLumora
