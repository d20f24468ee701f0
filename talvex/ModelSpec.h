#pragma once

#include <cstdint>
#include <string>

namespace CorvaneNerith::Talvex {

// What the system knows about one sonar model. Single-frequency models repeat their primary values in the secondary
// fields, so code that picks the secondary limits still gets valid ones.
struct ModelSpec
{
    std::string name;
    bool dualFrequency = false;
    std::uint16_t primaryFrequency = 0; // kHz, the lower one
    float primaryMinRange = 0.0f; // metres
    float primaryMaxRange = 0.0f;
    std::uint16_t secondaryFrequency = 0; // kHz
    float secondaryMinRange = 0.0f;
    float secondaryMaxRange = 0.0f;
};

} // namespace CorvaneNerith::Talvex
