/*
 * Brings requested sonar parameters within their limits or tells whether they are acceptable.
 * Quantities are clamped and still give a value for NaN; codes and choices are answered with a
 * bool or an empty optional, which leaves the refusal to the caller. No function keeps state, and
 * model limits come from the ModelSpec passed in.
 */
#include "talvex/ParameterRules.h"

#include <algorithm>
#include <cmath>

namespace CorvaneNerith::Talvex::ParameterRules {

namespace {

// Written so that a value that is not a number takes the given fallback instead of passing both comparisons.
double clamp(double value, double lowest, double highest, double notANumber)
{
    if (std::isnan(value)) {
        return notANumber;
    }
    return std::min(std::max(value, lowest), highest);
}

// The ping-rate checks compare only against these two ends, so the codes between them must have no
// gaps.
constexpr int firstPingRateCode = static_cast<int>(PingRate::Rate10Hz);
constexpr int lastPingRateCode = static_cast<int>(PingRate::Rate2Hz);

// The one model without the 512-beam mode.
constexpr const char* singleBeamModeModel = "P26w";

} // namespace

RangeLimits rangeLimits(const ModelSpec& spec, Frequency frequency)
{
    if (frequency == Frequency::Primary) {
        return {spec.primaryMinRange, spec.primaryMaxRange};
    }
    return {spec.secondaryMinRange, spec.secondaryMaxRange};
}

double range(const ModelSpec& spec, Frequency frequency, double metres)
{
    const RangeLimits limits = rangeLimits(spec, frequency);
    // At 0.3 to 30 m, a request for 50 becomes 30.
    return clamp(metres, limits.minimum, limits.maximum, limits.minimum);
}

double gain(double percent)
{
    return clamp(percent, minimumGain, maximumGain, defaults.gain);
}

bool offersFrequency(const ModelSpec& spec, Frequency frequency)
{
    return frequency == Frequency::Primary || (frequency == Frequency::Secondary && spec.dualFrequency);
}

std::optional<Frequency> toFrequency(int number)
{
    // Tests only the number; whether the model has that frequency is for offersFrequency to say.
    if (number == static_cast<int>(Frequency::Primary) || number == static_cast<int>(Frequency::Secondary)) {
        return static_cast<Frequency>(number);
    }
    return std::nullopt;
}

bool isPingRate(PingRate pingRate)
{
    return static_cast<int>(pingRate) >= firstPingRateCode && static_cast<int>(pingRate) <= lastPingRateCode;
}

std::optional<PingRate> toPingRate(int code)
{
    if (code < firstPingRateCode || code > lastPingRateCode) {
        return std::nullopt;
    }
    return static_cast<PingRate>(code);
}

std::uint8_t bandwidth(int value)
{
    // Clamped while still an int: 300 becomes 255, where the cast alone would wrap it to 44.
    return static_cast<std::uint8_t>(std::clamp(value, minimumBandwidth, maximumBandwidth));
}

std::uint8_t gamma(int value)
{
    return static_cast<std::uint8_t>(std::clamp(value, minimumGamma, maximumGamma));
}

bool offersFullBeams(const ModelSpec& spec)
{
    // Matches by name, so renaming the model's table row means changing the constant too.
    return spec.name != singleBeamModeModel;
}

bool isSpeedOfSound(double metresPerSecond)
{
    // Zero needs its own test because it lies below the minimum; NaN fails every comparison and is
    // refused.
    return metresPerSecond == 0.0 || (metresPerSecond >= minimumSpeedOfSound && metresPerSecond <= maximumSpeedOfSound);
}

double salinity(double partsPerThousand)
{
    return clamp(partsPerThousand, freshWaterSalinity, seaWaterSalinity, freshWaterSalinity);
}

} // namespace CorvaneNerith::Talvex::ParameterRules
