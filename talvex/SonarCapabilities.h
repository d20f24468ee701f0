#pragma once

namespace CorvaneNerith::Talvex {

// Sensors fitted to a sonar, from bits 30 and 31 of its status word.
struct SonarCapabilities
{
    bool pressureSensorEquipped = false;
    bool ahrsEquipped = false;
};

} // namespace CorvaneNerith::Talvex
