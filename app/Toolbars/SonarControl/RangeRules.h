#pragma once

#include "talvex/ModelSpec.h"
#include "talvex/ParameterRules.h"
#include "talvex/TalvexTypes.h"

#include <optional>

// How the sonar control toolbar maps ranges to the range panel's positions, which are tenths of a metre whatever unit
// the panel shows, and which limits and frequency a range gets from the connected model.
namespace CorvaneNerith::TalvexLumora::RangeRules {

// The nearest position, so that a range the sonar reports comes back unchanged (1.3 m is 13, not 12); nothing for a
// range that is not finite. Saturated to the range of int.
std::optional<int> toPosition(double metres);
// The range a position stands for: the double nearest to the decimal number of metres (13 gives 1.3).
double toMetres(int position);

struct Limits
{
    int minimum;
    int maximum;

    friend bool operator==(const Limits& a, const Limits& b)
    {
        return a.minimum == b.minimum && a.maximum == b.maximum;
    }
};

// The model's limits at one frequency, as the sonar itself holds the range to them (ParameterRules::rangeLimits).
Limits limitsFor(const Talvex::ModelSpec& spec, Talvex::Frequency frequency);
// With the frequency chosen automatically: from the secondary minimum to the primary maximum.
Limits automaticLimits(const Talvex::ModelSpec& spec);
// The automatic choice: the secondary (higher) frequency up to its maximum range, the primary beyond.
Talvex::Frequency automaticFrequency(const Talvex::ModelSpec& spec, double metres);

} // namespace CorvaneNerith::TalvexLumora::RangeRules
