#pragma once

#include "talvex/SonarRecords.h"
#include "talvex/TalvexExport.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The messages the system sends to a sonar, as complete wire bytes ready to be queued (layouts in WireLayout). Each
// is addressed to the low 16 bits of the sonar's serial number, with source id 0 and model number 0.
namespace CorvaneNerith::Talvex::MessageBuilding {

// Fire message (89 bytes) carrying the operation parameters. `pingOnReceive` tells the sonar whether the system
// answers every ping result with the next fire message; when it does not, the message carries flag 0x80. Speed of
// sound and salinity are not sent.
CN_TALVEX_EXPORT std::vector<std::byte> buildFireMessage(
    const OperationParameters& parameters, std::uint32_t serialNumber, bool pingOnReceive);

// Network-configuration message (28 bytes) with an all-zero payload: asks the sonar for its configuration.
CN_TALVEX_EXPORT std::vector<std::byte> buildNetworkConfigRequest(std::uint32_t serialNumber);

// Network-configuration message (28 bytes) asking the sonar to take a new configuration. Address and mask are
// numbers whose most significant byte is the first octet of the dotted text (192.168.1.10 is 0xC0A8010A).
CN_TALVEX_EXPORT std::vector<std::byte> buildNetworkConfigChange(
    std::uint32_t serialNumber, bool dhcp, std::uint32_t address, std::uint32_t mask);

} // namespace CorvaneNerith::Talvex::MessageBuilding
