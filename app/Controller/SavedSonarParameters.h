#pragma once

#include "talvex/ParameterRules.h"

#include <QString>
#include <cstdint>
#include <optional>

class QSettings;

namespace CorvaneNerith::Talvex {
class TalvexSonar;
}

namespace CorvaneNerith::TalvexLumora {

// A sonar's parameters kept between connections, in the settings group "SavedSonar-<serial number>": range, gain,
// frequency, ping rate, bandwidth, gain assist, gain boost, full beams, speed of sound, salinity, gamma.
//
// The group counts as present when it holds "range". The file may have been edited by hand: the numbers are kept as
// stored, and applying them takes them through the sonar's parameter rules, as the controls' values are (a gain of
// -1e308 is sent as 0, a gamma of 999 as 255, a frequency or ping-rate code that names nothing is not set). A number
// that is missing, or text where a number belongs, is left out, and the sonar keeps what it had: its own default, or
// the settings panel's bandwidth limit and environment. A flag that is missing or neither true, false nor a whole
// number reads as the sonar's default.
struct SavedSonarParameters
{
    std::optional<double> range;
    std::optional<double> gain;
    std::optional<int> frequency;
    std::optional<int> pingRate;
    std::optional<int> bandwidth;
    bool gainAssist = Talvex::ParameterRules::defaults.gainAssist;
    bool gainBoost = Talvex::ParameterRules::defaults.gainBoost;
    bool fullBeams = Talvex::ParameterRules::defaults.fullBeams;
    std::optional<double> speedOfSound;
    std::optional<double> salinity;
    std::optional<int> gamma;

    // Nothing when the sonar has no saved group.
    static std::optional<SavedSonarParameters> read(QSettings& settings, std::uint32_t serialNumber);
    // Writes the whole group from the sonar's current parameters.
    static void write(QSettings& settings, const Talvex::TalvexSonar& sonar);

    // Sets the sonar's parameters in this order: range, gain, frequency, ping rate, bandwidth, gain assist, gain
    // boost, full beams, environment, gamma. The range is clamped by the sonar to the limits of the frequency it
    // has at that moment, before the saved frequency is set, which clamps it again to its own limits.
    void applyTo(Talvex::TalvexSonar& sonar) const;
};

} // namespace CorvaneNerith::TalvexLumora
