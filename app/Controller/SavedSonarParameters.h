#pragma once

#include "talvex/TalvexTypes.h"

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
// The group counts as present when it holds "range"; the other keys then read as 0 or false when missing. The file
// may have been edited by hand: a value that its key's type cannot hold (a frequency other than 1 or 2, a ping-rate
// code outside 0 to 4, a byte outside 0 to 255, a number that is not finite, text where a number belongs) is left
// out, and the sonar keeps its own value for it; a flag that is neither true, false nor a whole number reads as
// false, as it does for every other reader of the settings file.
struct SavedSonarParameters
{
    std::optional<double> range;
    std::optional<double> gain;
    std::optional<Talvex::Frequency> frequency;
    std::optional<Talvex::PingRate> pingRate;
    std::optional<std::uint8_t> bandwidth;
    bool gainAssist = false;
    bool gainBoost = false;
    bool fullBeams = false;
    std::optional<double> speedOfSound;
    std::optional<double> salinity;
    std::optional<std::uint8_t> gamma;

    // Nothing when the sonar has no saved group.
    static std::optional<SavedSonarParameters> read(QSettings& settings, std::uint32_t serialNumber);
    // Writes the whole group from the sonar's current parameters.
    static void write(QSettings& settings, const Talvex::TalvexSonar& sonar);

    // Sets the sonar's parameters in this order: range, gain, frequency, ping rate, bandwidth, gain assist, gain
    // boost, full beams, environment, gamma. The range is clamped by the sonar to the limits of the frequency it
    // has at that moment, before the saved frequency is set. A saved secondary frequency is not given to a model
    // that has only one.
    void applyTo(Talvex::TalvexSonar& sonar) const;
};

} // namespace CorvaneNerith::TalvexLumora
