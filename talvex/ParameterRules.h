#pragma once

#include "talvex/ModelSpec.h"
#include "talvex/SonarRecords.h"
#include "talvex/TalvexExport.h"
#include "talvex/TalvexTypes.h"

#include <cstdint>
#include <optional>

// Which operation parameters a sonar may be given: the one set of rules behind the sonar's setters (so that every fire
// message carries only values these allow, whoever set them) and behind the application's controls (their limits and
// choices). Quantities are brought within their limits; a code that names nothing, or a choice the model does not
// offer, is refused and the sonar keeps what it had.
namespace CorvaneNerith::Talvex::ParameterRules {

// The defaults of a sonar that has been given nothing: those of OperationParameters.
constexpr OperationParameters defaults {};

struct RangeLimits
{
    double minimum; // metres
    double maximum;
};

// The model's range limits at the frequency: the primary's for Primary, the secondary's for any other value.
CN_TALVEX_EXPORT RangeLimits rangeLimits(const ModelSpec& spec, Frequency frequency);
// The range clamped into the limits at the frequency; not a number gives the minimum.
CN_TALVEX_EXPORT double range(const ModelSpec& spec, Frequency frequency, double metres);

constexpr double minimumGain = 0.0; // percent
constexpr double maximumGain = 100.0;
// The gain clamped into its limits; not a number gives the default.
CN_TALVEX_EXPORT double gain(double percent);

// The primary frequency always, the secondary only on a dual-frequency model; no other value.
CN_TALVEX_EXPORT bool offersFrequency(const ModelSpec& spec, Frequency frequency);
// The frequency a stored or requested number names (1 or 2); nothing for any other number.
CN_TALVEX_EXPORT std::optional<Frequency> toFrequency(int number);

// One of the five ping-rate codes (0 to 4).
CN_TALVEX_EXPORT bool isPingRate(PingRate pingRate);
// The ping rate a stored or requested code names; nothing for any other number.
CN_TALVEX_EXPORT std::optional<PingRate> toPingRate(int code);

// The bandwidth byte goes into the fire message as it is: every byte is the sonar's to read. A number from elsewhere
// (a hand-edited settings file) is clamped into a byte.
constexpr int minimumBandwidth = 0;
constexpr int maximumBandwidth = 255;
CN_TALVEX_EXPORT std::uint8_t bandwidth(int value);

constexpr int minimumGamma = 0;
constexpr int maximumGamma = 255;
// Clamped into its limits.
CN_TALVEX_EXPORT std::uint8_t gamma(int value);

// Whether the model has the 512-beam mode: every model but the P26w.
CN_TALVEX_EXPORT bool offersFullBeams(const ModelSpec& spec);

// Speed of sound in metres per second: 0 leaves the sonar its own (fresh and salt water), anything else must be a
// speed that water can have.
constexpr double minimumSpeedOfSound = 1300.0;
constexpr double maximumSpeedOfSound = 1800.0;
CN_TALVEX_EXPORT bool isSpeedOfSound(double metresPerSecond);

// Salinity in parts per thousand, from fresh to sea water as the settings panel offers them.
constexpr double freshWaterSalinity = 0.0;
constexpr double seaWaterSalinity = 35.0;
// Clamped into fresh to sea water; not a number gives fresh water.
CN_TALVEX_EXPORT double salinity(double partsPerThousand);

} // namespace CorvaneNerith::Talvex::ParameterRules
