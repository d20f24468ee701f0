/*
 * Converts between metres and whole slider positions and derives the slider's limits from a model.
 * Limits go through the same toPosition() as single ranges, so both are rounded alike.
 */
#include "app/Toolbars/SonarControl/RangeRules.h"

#include <cmath>
#include <limits>

namespace CorvaneNerith::TalvexLumora::RangeRules {

namespace {

constexpr double positionsPerMetre = 10.0;

// Model limits are whole tenths of a metre; a bad table entry must not make the slider's limits undefined.
int limitPosition(double metres)
{
    return toPosition(metres).value_or(0);
}

Limits limitPositions(const Talvex::ParameterRules::RangeLimits& limits)
{
    return {limitPosition(limits.minimum), limitPosition(limits.maximum)};
}

} // namespace

std::optional<int> toPosition(double metres)
{
    if (!std::isfinite(metres)) {
        return std::nullopt;
    }
    // A float 1.3 widened to double is about 1.29999995, so the product is about 12.9999995; a
    // plain cast would give 12.
    const double position = std::round(metres * positionsPerMetre);
    // Saturated before the cast, since converting a double outside int's range is undefined.
    if (position >= static_cast<double>(std::numeric_limits<int>::max())) {
        return std::numeric_limits<int>::max();
    }
    if (position <= static_cast<double>(std::numeric_limits<int>::min())) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(position);
}

double toMetres(int position)
{
    // Dividing by 10 gives 0.3 for position 3, where multiplying by 0.1 would give
    // 0.30000000000000004.
    return position / positionsPerMetre;
}

Limits limitsFor(const Talvex::ModelSpec& spec, Talvex::Frequency frequency)
{
    return limitPositions(Talvex::ParameterRules::rangeLimits(spec, frequency));
}

Limits automaticLimits(const Talvex::ModelSpec& spec)
{
    return {limitsFor(spec, Talvex::Frequency::Secondary).minimum, limitsFor(spec, Talvex::Frequency::Primary).maximum};
}

Talvex::Frequency automaticFrequency(const Talvex::ModelSpec& spec, double metres)
{
    // The bound is inclusive: with a secondary maximum of 40 m, 40 m stays on the secondary
    // frequency and 41 m moves to the primary.
    return metres <= static_cast<double>(spec.secondaryMaxRange) ? Talvex::Frequency::Secondary
                                                                 : Talvex::Frequency::Primary;
}

} // namespace CorvaneNerith::TalvexLumora::RangeRules
