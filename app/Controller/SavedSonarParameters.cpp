#include "app/Controller/SavedSonarParameters.h"

#include "app/Settings/SettingsGroup.h"
#include "talvex/TalvexSonar.h"

#include <QSettings>

namespace CorvaneNerith::TalvexLumora {

std::optional<SavedSonarParameters> SavedSonarParameters::read(QSettings& settings, std::uint32_t serialNumber)
{
    namespace Key = Settings::SavedSonar;
    const Settings::SettingsGroup group(settings, Key::group, QString::number(serialNumber));
    if (!group.contains(Key::range.name)) {
        return std::nullopt;
    }
    SavedSonarParameters saved;
    saved.range = group.readIfValid(Key::range);
    saved.gain = group.readIfValid(Key::gain);
    if (const auto frequency = group.readIfValid(Key::frequency)) {
        saved.frequency = static_cast<Talvex::Frequency>(*frequency);
    }
    if (const auto pingRate = group.readIfValid(Key::pingRate)) {
        saved.pingRate = static_cast<Talvex::PingRate>(*pingRate);
    }
    if (const auto bandwidth = group.readIfValid(Key::bandwidth)) {
        saved.bandwidth = static_cast<std::uint8_t>(*bandwidth);
    }
    saved.gainAssist = group.read(Key::gainAssist);
    saved.gainBoost = group.read(Key::gainBoost);
    saved.fullBeams = group.read(Key::fullBeams);
    saved.speedOfSound = group.readIfValid(Key::speedOfSound);
    saved.salinity = group.readIfValid(Key::salinity);
    if (const auto gamma = group.readIfValid(Key::gamma)) {
        saved.gamma = static_cast<std::uint8_t>(*gamma);
    }
    return saved;
}

void SavedSonarParameters::write(QSettings& settings, const Talvex::TalvexSonar& sonar)
{
    namespace Key = Settings::SavedSonar;
    Settings::SettingsGroup group(settings, Key::group, QString::number(sonar.getSerialNumber()));
    group.write(Key::range, sonar.getRange());
    group.write(Key::gain, sonar.getGain());
    group.write(Key::frequency, static_cast<int>(sonar.getFrequency()));
    group.write(Key::pingRate, static_cast<int>(sonar.getPingRate()));
    group.write(Key::bandwidth, static_cast<int>(sonar.getBandwidth()));
    group.write(Key::gainAssist, sonar.gainAssistIsEnabled());
    group.write(Key::gainBoost, sonar.gainBoostIsEnabled());
    group.write(Key::fullBeams, sonar.fullBeamsIsEnabled());
    group.write(Key::speedOfSound, sonar.getSpeedOfSound());
    group.write(Key::salinity, sonar.getSalinity());
    group.write(Key::gamma, static_cast<int>(sonar.getGamma()));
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
