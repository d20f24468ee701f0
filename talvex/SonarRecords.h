#pragma once

#include "talvex/ModelSpec.h"
#include "talvex/SonarCapabilities.h"
#include "talvex/TalvexTypes.h"

#include <chrono>
#include <cstdint>
#include <string>

// The plain records that describe one sonar and how it is operated. They live apart from TalvexSonar so that the
// message builders and the main channel can use them without the sonar class; TalvexSonar names them as its own
// (TalvexSonar::OperationParameters and so on).
namespace CorvaneNerith::Talvex {

// Whether the library fires the sonar on its own: with Automatic it sends the first fire message and one after every
// ping result; with any other value it sends none by itself and every fire message says so (flag 0x80).
enum class PingControl : std::uint32_t
{
    Automatic = 0,
    Manual = 1,
};

// What every fire message carries. Speed of sound and salinity are kept for the application, not sent.
struct OperationParameters
{
    double range = 2.5; // metres
    double gain = 50.0; // percent
    Frequency frequency = Frequency::Primary;
    PingRate pingRate = PingRate::Rate15Hz;
    std::uint8_t bandwidth = 255;
    bool lowPowerMode = false;
    bool gainAssist = false;
    bool gainBoost = true;
    bool fullBeams = false;
    double speedOfSound = 0.0;
    double salinity = 0.0;
    std::uint8_t gamma = 128;
};

// What discovery knows of a sonar from its status broadcasts.
struct DeviceInfo
{
    std::string ip = "no ip";
    std::string subnetMask = "no subnet";
    ModelNumber modelNumber = ModelNumber {0xFFFF};
    std::uint32_t serialNumber = 0; // 0 until discovery has filled the record
    std::string firmwareVersion = "N/A";
    bool available = false; // offers itself for a connection and its model is known
    std::chrono::steady_clock::time_point lastSeen {};
    ModelSpec spec {};
    SonarCapabilities capabilities {};
};

} // namespace CorvaneNerith::Talvex
