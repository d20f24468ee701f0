/*
 * Turns a series of pressure readings into depths by keeping one reference pressure as zero. The
 * first usable reading chooses the state, later readings may lower the reference in one of the
 * states, and reset starts over; the result therefore depends on the order of the calls.
 */
#include "app/Overlays/DepthReference.h"

#include <cmath>

namespace CorvaneNerith::TalvexLumora {

namespace {

// Below this the sensor reads gauge pressure: the atmosphere alone is about 101 kPa.
constexpr double gaugeSensorLimitPa = 30000.0;
constexpr float freshWaterDensity = 1000.0f;
constexpr float saltWaterDensity = 1027.0f;
constexpr float gravity = 9.81f;

} // namespace

std::optional<double> DepthReference::depthOf(const Talvex::EnvironmentalConditions& conditions)
{
    const double pressure = conditions.pressure;
    // Tested after narrowing, because the reference is kept as a float.
    if (!std::isfinite(static_cast<float>(pressure))) {
        return std::nullopt;
    }
    switch (state) {
    case NoReading:
        state = pressure < gaugeSensorLimitPa ? FollowsLowestPressure : FixedAtFirstReading;
        referencePressure = static_cast<float>(pressure);
        break;
    case FollowsLowestPressure:
        if (static_cast<double>(referencePressure) > pressure) {
            referencePressure = static_cast<float>(pressure);
        }
        break;
    case FixedAtFirstReading:
        break;
    }
    const float density = conditions.salinity == 0.0 ? freshWaterDensity : saltWaterDensity;
    const float weightOfAMetre = density * gravity;
    // In fresh water a metre weighs 1000 * 9.81 = 9810 Pa, so 199425 Pa over a reference of 101325
    // Pa gives 98100 / 9810 = 10 m.
    return (pressure - static_cast<double>(referencePressure)) / static_cast<double>(weightOfAMetre);
}

void DepthReference::reset()
{
    state = NoReading;
    referencePressure = 0.0f;
}

} // namespace CorvaneNerith::TalvexLumora
