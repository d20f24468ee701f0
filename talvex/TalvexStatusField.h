#pragma once

#include "talvex/TalvexTypes.h"

#include <cstdint>

namespace CorvaneNerith::Talvex {

// Decodes the 32-bit status word of a status datagram. Each getter looks at its own bits only.
class TalvexStatusField
{
public:
    constexpr explicit TalvexStatusField(std::uint32_t statusWord)
        : word(statusWord)
    {
    }

    constexpr std::uint32_t getStatusWord() const { return word; }

    // 1 means paused in the boot loader; other values carry no meaning for the system.
    constexpr int getMasterStatus() const { return static_cast<int>(word & 0x7u); }
    // Meaningful only while the master status is 1.
    constexpr SsblPauseReason getPauseReason() const { return static_cast<SsblPauseReason>((word >> 3) & 0x7u); }
    constexpr TemperatureStatus getTemperatureStatus() const
    {
        return static_cast<TemperatureStatus>((word >> 14) & 0x3u);
    }
    constexpr bool transmitCircuitHasFailed() const { return (word >> 16) & 0x1u; }
    constexpr bool isPressureSensorEquipped() const { return (word >> 30) & 0x1u; }
    constexpr bool isAhrsEquipped() const { return (word >> 31) & 0x1u; }

private:
    std::uint32_t word;
};

} // namespace CorvaneNerith::Talvex
