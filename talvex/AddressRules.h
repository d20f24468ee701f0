#pragma once

#include "talvex/TalvexExport.h"

#include <cstdint>
#include <optional>
#include <string>

// Which IPv4 addresses a sonar can have. Numbers here carry the first octet of the dotted text in their most
// significant byte (192.168.1.10 is 0xC0A8010A).
namespace CorvaneNerith::Talvex::AddressRules {

// Addresses at which no sonar can be reached: 0.0.0.0/8 ("this network": a connection to 0.0.0.0 reaches the local
// host), multicast 224.0.0.0/4 and the reserved 240.0.0.0/4 with the limited broadcast 255.255.255.255. Loopback is
// allowed here, since simulated sonars live there. Discovery and connecting refuse these.
CN_TALVEX_EXPORT bool isAddressNoSonarCanHave(std::uint32_t address);
// The same for an address text; a text that is not a dotted IPv4 address written in full is not refused by this rule
// (connecting to it simply fails).
CN_TALVEX_EXPORT bool isAddressNoSonarCanHave(const std::string& text);

// Whether `mask` is a subnet mask: one or more leading one bits and nothing but zeros after them.
CN_TALVEX_EXPORT bool isSubnetMask(std::uint32_t mask);

// Why a sonar could not take `address` with `mask` as its fixed network configuration, as a sentence to show the
// operator, or nothing when it can. Check before sending a configuration: a sonar given an address it cannot use is
// stranded, and a change with address and mask 0 reads as a request for the current settings. Refused: a mask of
// 0.0.0.0 or one that is not a run of leading ones; an address in 0.0.0.0/8, 127.0.0.0/8 (loopback), 224.0.0.0/4
// (multicast) or 240.0.0.0/4 (reserved); the network address and the broadcast address of the subnet (in subnets of
// more than two addresses: in a /31 both addresses are hosts, and a /32 is the host alone).
CN_TALVEX_EXPORT std::optional<std::string> checkFixedNetworkConfiguration(std::uint32_t address, std::uint32_t mask);
// The same for dotted texts, read as the sonar's setNetworkConfiguration reads them (DottedQuadValue); a text it
// cannot read is refused too.
CN_TALVEX_EXPORT std::optional<std::string> checkFixedNetworkConfiguration(
    const std::string& address, const std::string& mask);

} // namespace CorvaneNerith::Talvex::AddressRules
