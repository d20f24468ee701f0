#include "app/Settings/GeneralSettingsValues.h"

#include "app/Settings/CustomSpeedOfSound.h"
#include "app/Settings/SettingsFile.h"
#include "app/Settings/SettingsValues.h"

#include <QLocale>
#include <QSettings>
#include <QStandardPaths>
#include <algorithm>

namespace CorvaneNerith::TalvexLumora {

namespace {

namespace Keys {
constexpr const char* themeIndex = "themeIndex";
constexpr const char* distanceUnitIndex = "distanceUnitIndex";
constexpr const char* areaUnitIndex = "areaUnitIndex";
constexpr const char* speedUnitIndex = "speedUnitIndex";
constexpr const char* temperatureUnitIndex = "temperatureUnitIndex";
constexpr const char* pressureUnitIndex = "pressureUnitIndex";
constexpr const char* manualSpeed = "manualSpeed";
constexpr const char* environmentIndex = "environmentIndex";
constexpr const char* bandwidthLimit = "bandwidthLimit";
constexpr const char* logCompression = "logCompression";
constexpr const char* logLocation = "logLocation";
constexpr const char* captureFormat = "captureFormat";
} // namespace Keys

std::optional<int> readInt(const QSettings& settings, const char* key)
{
    bool readable = false;
    const int value = Settings::readValue(settings, QLatin1String(key)).toInt(&readable);
    return readable ? std::optional<int>(value) : std::nullopt;
}

int readIndex(const QSettings& settings, const char* key, int count, int fallback)
{
    const auto index = readInt(settings, key);
    return index && *index >= 0 && *index < count ? *index : fallback;
}

} // namespace

GeneralSettingsValues GeneralSettingsValues::read(QSettings& settings)
{
    GeneralSettingsValues values;
    settings.beginGroup(QLatin1String(Settings::GeneralSettings::group));
    values.themeIndex = readIndex(settings, Keys::themeIndex, themeCount, values.themeIndex);
    values.distanceUnitIndex
        = readIndex(settings, Keys::distanceUnitIndex, distanceUnitCount, values.distanceUnitIndex);
    values.areaUnitIndex = readIndex(settings, Keys::areaUnitIndex, areaUnitCount, values.areaUnitIndex);
    values.speedUnitIndex = readIndex(settings, Keys::speedUnitIndex, speedUnitCount, values.speedUnitIndex);
    values.temperatureUnitIndex
        = readIndex(settings, Keys::temperatureUnitIndex, temperatureUnitCount, values.temperatureUnitIndex);
    values.pressureUnitIndex
        = readIndex(settings, Keys::pressureUnitIndex, pressureUnitCount, values.pressureUnitIndex);
    values.autoConnect
        = Settings::readBool(settings, QLatin1String(Settings::GeneralSettings::autoConnect), values.autoConnect);
    values.saveSonarParams = Settings::readBool(
        settings, QLatin1String(Settings::GeneralSettings::saveSonarParams), values.saveSonarParams);

    bool readable = false;
    const double speed
        = QLocale::c().toDouble(Settings::readValue(settings, QLatin1String(Keys::manualSpeed)).toString(), &readable);
    if (readable && CustomSpeedOfSound::isAllowed(speed)) {
        values.manualSpeed = speed;
    }

    values.environmentIndex = readIndex(settings, Keys::environmentIndex, environmentCount, values.environmentIndex);
    if (const auto limit = readInt(settings, Keys::bandwidthLimit)) {
        values.bandwidthLimit = std::clamp(*limit, minimumBandwidthLimit, maximumBandwidthLimit);
    }
    values.logCompression = Settings::readBool(settings, QLatin1String(Keys::logCompression), values.logCompression);
    values.logLocation = Settings::readValue(
        settings, QLatin1String(Keys::logLocation), QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                             .toString();
    values.captureFormat = readIndex(settings, Keys::captureFormat, captureFormatCount, values.captureFormat);
    settings.endGroup();
    return values;
}

void GeneralSettingsValues::write(QSettings& settings) const
{
    settings.beginGroup(QLatin1String(Settings::GeneralSettings::group));
    settings.setValue(QLatin1String(Keys::themeIndex), themeIndex);
    settings.setValue(QLatin1String(Keys::distanceUnitIndex), distanceUnitIndex);
    settings.setValue(QLatin1String(Keys::areaUnitIndex), areaUnitIndex);
    settings.setValue(QLatin1String(Keys::speedUnitIndex), speedUnitIndex);
    settings.setValue(QLatin1String(Keys::temperatureUnitIndex), temperatureUnitIndex);
    settings.setValue(QLatin1String(Keys::pressureUnitIndex), pressureUnitIndex);
    settings.setValue(QLatin1String(Settings::GeneralSettings::autoConnect), autoConnect);
    settings.setValue(QLatin1String(Settings::GeneralSettings::saveSonarParams), saveSonarParams);
    // As text, in metres per second whatever unit the panel shows, so that it keeps its meaning when the unit changes.
    settings.setValue(QLatin1String(Keys::manualSpeed), QString::number(manualSpeed, 'g', 10));
    settings.setValue(QLatin1String(Keys::environmentIndex), environmentIndex);
    settings.setValue(QLatin1String(Keys::bandwidthLimit), bandwidthLimit);
    settings.setValue(QLatin1String(Keys::logCompression), logCompression);
    settings.setValue(QLatin1String(Keys::logLocation), logLocation);
    settings.setValue(QLatin1String(Keys::captureFormat), captureFormat);
    settings.endGroup();
}

} // namespace CorvaneNerith::TalvexLumora
