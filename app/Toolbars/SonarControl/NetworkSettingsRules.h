#pragma once

#include "core/CommonTypes.h"

#include <cstdint>
#include <optional>
#include <string>

// What the sonar options panel accepts and compares when the operator changes a sonar's network settings. Addresses
// are dotted texts with the first number first (192.168.1.10), numbers have that first number in the most
// significant byte.
namespace CorvaneNerith::TalvexLumora::NetworkSettingsRules {

// Four decimal numbers from 0 to 255 separated by dots, nothing else; what the sonar reports always reads.
std::optional<DottedQuadValue> readDottedQuad(const std::string& text);

// A run of one bits from the most significant bit followed only by zero bits; 0.0.0.0 and 255.255.255.255 pass.
bool isContiguousMask(std::uint32_t mask);

// A sonar's answer confirms a request when the DHCP flags agree and, with DHCP off, address and mask too (with DHCP
// on the sonar reports whatever its server gives it).
struct NetworkConfig
{
    bool dhcpEnabled = false;
    std::string ipAddress;
    std::string subnetMask;

    friend bool operator==(const NetworkConfig& a, const NetworkConfig& b)
    {
        return a.dhcpEnabled == b.dhcpEnabled && a.ipAddress == b.ipAddress && a.subnetMask == b.subnetMask;
    }
};
bool confirms(const NetworkConfig& reply, const NetworkConfig& request);

} // namespace CorvaneNerith::TalvexLumora::NetworkSettingsRules
