#pragma once

#include "talvex/Attitude.h"
#include "talvex/EnvironmentalConditions.h"
#include "talvex/TalvexImage.h"

#include <optional>

namespace CorvaneNerith::Talvex::MessageParsing {

// A parsed version-1 ping result or full-fire result.
struct PingResult
{
    TalvexImage image;
    EnvironmentalConditions conditions;
};

// A parsed version-2 ping result, which also reports the attitude.
struct PingResultV2
{
    TalvexImage image;
    EnvironmentalConditions conditions;
    DataProcessing::Orientation::Attitude attitude;
};

// What a ping result says the sonar measured with the ping, besides its image.
struct PingReadings
{
    EnvironmentalConditions conditions;
    // Version 2 only.
    std::optional<DataProcessing::Orientation::Attitude> attitude;
};

} // namespace CorvaneNerith::Talvex::MessageParsing
