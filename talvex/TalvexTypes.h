#pragma once

#include <cstdint>

// Small enumerations carried on the wire. Each has a fixed underlying type of the wire field's width, so any value a
// device sends (named or not) is a valid value of the enumeration and passes through unchanged.
namespace CorvaneNerith::Talvex {

// Message type in the main-channel header (offset 6).
enum class MessageType : std::uint16_t
{
    Fire = 21,
    FullFireResult = 34, // only in converted older log files
    PingResult = 35,
    NetworkConfig = 85,
    Type128 = 128, // recognised and passed on; its payload is not interpreted
};

// Temperature status, bits 14-15 of the status word. Devices do not send 2 with a meaning of its own.
enum class TemperatureStatus : std::uint32_t
{
    Good = 0,
    OverheatWarning = 1,
    Overheated = 3,
};

// Why a sonar reports itself paused in its boot loader, bits 3-5 of the status word. 1 to 5 are passed on unnamed.
enum class SsblPauseReason : std::uint32_t
{
    MagneticSwitch = 0,
    Brownout = 6,
    None = 7,
};

// Which of the model's two frequencies to use (fire message offset 16).
enum class Frequency : std::uint8_t
{
    Primary = 1, // the lower one
    Secondary = 2,
};

// The device's ping-rate codes (fire message offset 17); the codes are not in rate order.
enum class PingRate : std::uint8_t
{
    Rate10Hz = 0,
    Rate15Hz = 1,
    Rate40Hz = 2,
    Rate5Hz = 3,
    Rate2Hz = 4,
};

// The model (part) number from status datagrams and message headers; the model table names them.
enum class ModelNumber : std::uint16_t
{
};

} // namespace CorvaneNerith::Talvex
