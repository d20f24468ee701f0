#pragma once

#include "talvex/EnvironmentalConditions.h"

#include <optional>

namespace CorvaneNerith::TalvexLumora {

// The depth of a sonar worked out from the water pressure it reports, and the pressure taken as zero depth.
//
// The first reading decides how the zero is kept: a pressure below 30 kPa comes from a gauge sensor (zero at the
// surface), so the zero follows the lowest pressure seen and the depth never goes negative; a higher one comes from
// an absolute sensor, so the zero stays at the first reading and the depth is relative to where the sonar started.
// Each sonar and each log file starts again from "no reading yet" (reset), so that a new one starts at depth 0.
class DepthReference
{
public:
    enum State
    {
        NoReading = 0,
        FollowsLowestPressure = 1,
        FixedAtFirstReading = 2,
    };

    // Takes the reading and gives its depth in metres: pressure above the zero over the weight of a metre of water
    // (fresh, 1000 kg/m³, when the conditions' salinity is exactly 0; salt, 1027 kg/m³, otherwise). A pressure that
    // is not a finite number (or too large to keep) gives nothing and leaves the zero as it was.
    std::optional<double> depthOf(const Talvex::EnvironmentalConditions& conditions);
    // Back to no reading: the next reading is depth 0.
    void reset();

    State getState() const { return state; }
    float getReferencePressure() const { return referencePressure; }

private:
    State state = NoReading;
    float referencePressure = 0.0f;
};

} // namespace CorvaneNerith::TalvexLumora
