#pragma once

#include <arpa/inet.h>
#include <cstdint>
#include <netinet/in.h>
#include <optional>
#include <string>

// Which IPv4 addresses a sonar can have. Addresses here are numbers whose most significant byte is the first octet
// of the dotted text (192.168.1.10 is 0xC0A8010A).
namespace CorvaneNerith::Talvex::AddressRules {

// 0.0.0.0/8 ("this network": a connection to 0.0.0.0 reaches the local host), multicast 224.0.0.0/4 and the
// reserved 240.0.0.0/4 with the limited broadcast 255.255.255.255. Loopback is allowed: simulated sonars live there.
constexpr bool isAddressNoSonarCanHave(std::uint32_t address)
{
    const std::uint32_t firstOctet = address >> 24;
    return firstOctet == 0 || firstOctet >= 224;
}

// The number of a dotted IPv4 address written in full ("192.168.1.10"), or nothing for any other text.
inline std::optional<std::uint32_t> parseStrictly(const std::string& text)
{
    in_addr address {};
    if (::inet_pton(AF_INET, text.c_str(), &address) != 1) {
        return std::nullopt;
    }
    return ntohl(address.s_addr);
}

// Whether a device's address text is one that no sonar can have.
inline bool isAddressNoSonarCanHave(const std::string& text)
{
    const auto address = parseStrictly(text);
    return address && isAddressNoSonarCanHave(*address);
}

} // namespace CorvaneNerith::Talvex::AddressRules
