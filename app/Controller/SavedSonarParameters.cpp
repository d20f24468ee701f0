/*
 * Moves a sonar's parameters between QSettings and a live sonar object, with one settings group
 * per serial number. Reading builds a separate value and touches no sonar; applying that value is
 * what calls the setters. Writing skips the struct and stores what the sonar's getters report at
 * that moment. Both directions share the same keys, so a parameter added to one needs its
 * counterpart in the other two methods.
 */
#include "app/Controller/SavedSonarParameters.h"

#include "app/Settings/SettingsGroup.h"
#include "talvex/ParameterRules.h"
#include "talvex/TalvexSonar.h"

#include <QSettings>

namespace CorvaneNerith::TalvexLumora {

std::optional<SavedSonarParameters> SavedSonarParameters::read(QSettings& settings, std::uint32_t serialNumber)
{
    namespace Key = Settings::SavedSonar;
    const Settings::SettingsGroup group(settings, Key::group, QString::number(serialNumber));
    // Tests for the key, not its value: a range that is present but unreadable still returns a
    // result, with range empty and the other parameters usable.
    if (!group.contains(Key::range.name)) {
        return std::nullopt;
    }
    SavedSonarParameters saved;
    saved.range = group.readIfValid(Key::range);
    saved.gain = group.readIfValid(Key::gain);
    saved.frequency = group.readIfValid(Key::frequency);
    saved.pingRate = group.readIfValid(Key::pingRate);
    saved.bandwidth = group.readIfValid(Key::bandwidth);
    saved.gainAssist = group.read(Key::gainAssist);
    saved.gainBoost = group.read(Key::gainBoost);
    saved.fullBeams = group.read(Key::fullBeams);
    saved.speedOfSound = group.readIfValid(Key::speedOfSound);
    saved.salinity = group.readIfValid(Key::salinity);
    saved.gamma = group.readIfValid(Key::gamma);
    return saved;
}

void SavedSonarParameters::write(QSettings& settings, const Talvex::TalvexSonar& sonar)
{
    namespace Key = Settings::SavedSonar;
    Settings::SettingsGroup group(settings, Key::group, QString::number(sonar.getSerialNumber()));
    group.write(Key::range, sonar.getRange());
    group.write(Key::gain, sonar.getGain());
    // Stored as the integer code, which applyTo turns back through toFrequency.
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
    namespace Rules = Talvex::ParameterRules;
    if (range) {
        sonar.setRange(*range);
    }
    if (gain) {
        sonar.setGain(*gain);
    }
    // A missing frequency and a code toFrequency rejects both end as an empty optional, so one
    // test skips both.
    if (const auto code = frequency ? Rules::toFrequency(*frequency) : std::nullopt) {
        sonar.setFrequency(*code);
    }
    if (const auto code = pingRate ? Rules::toPingRate(*pingRate) : std::nullopt) {
        sonar.setPingRate(*code);
    }
    if (bandwidth) {
        sonar.setBandwidth(Rules::bandwidth(*bandwidth));
    }
    // Set unconditionally, since a plain bool cannot say that it was missing.
    sonar.setGainAssist(gainAssist);
    sonar.setGainBoost(gainBoost);
    sonar.setFullBeams(fullBeams);
    // One setter takes both values, so a missing one is filled from the sonar: with 1480 saved and
    // no salinity, it gets 1480 and its present salinity.
    if (speedOfSound || salinity) {
        sonar.setEnvironment(speedOfSound.value_or(sonar.getSpeedOfSound()), salinity.value_or(sonar.getSalinity()));
    }
    if (gamma) {
        sonar.setGamma(Rules::gamma(*gamma));
    }
}

} // namespace CorvaneNerith::TalvexLumora
