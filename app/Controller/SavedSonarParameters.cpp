#include "app/Controller/SavedSonarParameters.h"

#include "app/Settings/SettingsValues.h"
#include "talvex/TalvexSonar.h"

#include <QSettings>
#include <QVariant>
#include <cmath>

namespace CorvaneNerith::TalvexLumora {

namespace {

namespace Key {
constexpr const char* range = "range";
constexpr const char* gain = "gain";
constexpr const char* frequency = "frequency";
constexpr const char* pingRate = "pingRate";
constexpr const char* bandwidth = "bandwidth";
constexpr const char* gainAssist = "gainAssist";
constexpr const char* gainBoost = "gainBoost";
constexpr const char* fullBeams = "fullBeams";
constexpr const char* speedOfSound = "speedOfSound";
constexpr const char* salinity = "salinity";
constexpr const char* gamma = "gamma";
} // namespace Key

// A missing key reads as 0 or false, as the group is always written whole.
std::optional<double> readDouble(const QSettings& settings, const char* key)
{
    bool ok = false;
    const double value = Settings::readValue(settings, QLatin1String(key), 0.0).toDouble(&ok);
    if (!ok || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<int> readInteger(const QSettings& settings, const char* key, int lowest, int highest)
{
    bool ok = false;
    const int value = Settings::readValue(settings, QLatin1String(key), 0).toInt(&ok);
    if (!ok || value < lowest || value > highest) {
        return std::nullopt;
    }
    return value;
}

bool readBool(const QSettings& settings, const char* key)
{
    return Settings::readValue(settings, QLatin1String(key), false).toBool();
}

} // namespace

QString SavedSonarParameters::groupName(std::uint32_t serialNumber)
{
    return QStringLiteral("SavedSonar-") + QString::number(serialNumber);
}

std::optional<SavedSonarParameters> SavedSonarParameters::read(QSettings& settings, std::uint32_t serialNumber)
{
    settings.beginGroup(groupName(serialNumber));
    if (!settings.contains(QLatin1String(Key::range))) {
        settings.endGroup();
        return std::nullopt;
    }
    SavedSonarParameters saved;
    saved.range = readDouble(settings, Key::range);
    saved.gain = readDouble(settings, Key::gain);
    if (const auto frequency = readInteger(settings, Key::frequency, 1, 2)) {
        saved.frequency = static_cast<Talvex::Frequency>(*frequency);
    }
    if (const auto pingRate = readInteger(settings, Key::pingRate, 0, 4)) {
        saved.pingRate = static_cast<Talvex::PingRate>(*pingRate);
    }
    if (const auto bandwidth = readInteger(settings, Key::bandwidth, 0, 255)) {
        saved.bandwidth = static_cast<std::uint8_t>(*bandwidth);
    }
    saved.gainAssist = readBool(settings, Key::gainAssist);
    saved.gainBoost = readBool(settings, Key::gainBoost);
    saved.fullBeams = readBool(settings, Key::fullBeams);
    saved.speedOfSound = readDouble(settings, Key::speedOfSound);
    saved.salinity = readDouble(settings, Key::salinity);
    if (const auto gamma = readInteger(settings, Key::gamma, 0, 255)) {
        saved.gamma = static_cast<std::uint8_t>(*gamma);
    }
    settings.endGroup();
    return saved;
}

void SavedSonarParameters::write(QSettings& settings, const Talvex::TalvexSonar& sonar)
{
    settings.beginGroup(groupName(sonar.getSerialNumber()));
    settings.setValue(QLatin1String(Key::range), sonar.getRange());
    settings.setValue(QLatin1String(Key::gain), sonar.getGain());
    settings.setValue(QLatin1String(Key::frequency), static_cast<int>(sonar.getFrequency()));
    settings.setValue(QLatin1String(Key::pingRate), static_cast<int>(sonar.getPingRate()));
    settings.setValue(QLatin1String(Key::bandwidth), static_cast<int>(sonar.getBandwidth()));
    settings.setValue(QLatin1String(Key::gainAssist), sonar.gainAssistIsEnabled());
    settings.setValue(QLatin1String(Key::gainBoost), sonar.gainBoostIsEnabled());
    settings.setValue(QLatin1String(Key::fullBeams), sonar.fullBeamsIsEnabled());
    settings.setValue(QLatin1String(Key::speedOfSound), sonar.getSpeedOfSound());
    settings.setValue(QLatin1String(Key::salinity), sonar.getSalinity());
    settings.setValue(QLatin1String(Key::gamma), static_cast<int>(sonar.getGamma()));
    settings.endGroup();
}

void SavedSonarParameters::applyTo(Talvex::TalvexSonar& sonar) const
{
    if (range) {
        sonar.setRange(*range);
    }
    if (gain) {
        sonar.setGain(*gain);
    }
    if (frequency && (*frequency == Talvex::Frequency::Primary || sonar.getSpec().dualFrequency)) {
        sonar.setFrequency(*frequency);
    }
    if (pingRate) {
        sonar.setPingRate(*pingRate);
    }
    if (bandwidth) {
        sonar.setBandwidth(*bandwidth);
    }
    sonar.setGainAssist(gainAssist);
    sonar.setGainBoost(gainBoost);
    sonar.setFullBeams(fullBeams);
    if (speedOfSound || salinity) {
        sonar.setEnvironment(speedOfSound.value_or(sonar.getSpeedOfSound()), salinity.value_or(sonar.getSalinity()));
    }
    if (gamma) {
        sonar.setGamma(*gamma);
    }
}

} // namespace CorvaneNerith::TalvexLumora
