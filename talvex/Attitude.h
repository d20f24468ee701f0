#pragma once

namespace CorvaneNerith::DataProcessing::Orientation {

// Pitch and roll as the sonar reports them (no unit conversion).
struct Attitude
{
    float pitch = 0.0f;
    float roll = 0.0f;
    float reserved = 0.0f; // always 0, read by nothing
};

} // namespace CorvaneNerith::DataProcessing::Orientation
