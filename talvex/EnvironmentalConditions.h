#pragma once

namespace CorvaneNerith::Talvex {

// Environmental readings of a sonar, in SI units except the salinity.
struct EnvironmentalConditions
{
    double pressure = 0.0; // pascal
    double temperature = 0.0; // kelvin, water temperature
    // As the ping result reports it; 0.0 when the readings come from a status datagram. Non-zero means salt water.
    double salinity = 0.0;
};

} // namespace CorvaneNerith::Talvex
