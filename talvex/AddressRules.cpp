/*
 * Judges IPv4 addresses and subnet masks by arithmetic on 32-bit numbers that hold the first octet
 * in the top byte. The text overloads only parse, then hand the numbers to the numeric ones, so
 * each rule is written once. The configuration check returns the first objection it meets and
 * tests the mask before the address, because the subnet tests at its end need a mask that is one
 * run of ones.
 */
#include "talvex/AddressRules.h"

#include "core/CommonTypes.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdexcept>

namespace CorvaneNerith::Talvex::AddressRules {

namespace {

std::string dotted(std::uint32_t address)
{
    return DottedQuadValue(address, true).toString(false);
}

// The number of leading ones of a mask that is a run of leading ones.
int prefixLength(std::uint32_t mask)
{
    int length = 0;
    while (length < 32 && (mask & (0x80000000u >> length)) != 0) {
        ++length;
    }
    return length;
}

} // namespace

bool isAddressNoSonarCanHave(std::uint32_t address)
{
    const std::uint32_t firstOctet = address >> 24;
    return firstOctet == 0 || firstOctet >= 224;
}

bool isAddressNoSonarCanHave(const std::string& text)
{
    in_addr address {};
    // inet_pton stores the address in network byte order, hence ntohl. Text it cannot parse, such
    // as a host name, gives false.
    return ::inet_pton(AF_INET, text.c_str(), &address) == 1 && isAddressNoSonarCanHave(ntohl(address.s_addr));
}

bool isSubnetMask(std::uint32_t mask)
{
    const std::uint32_t hostBits = ~mask;
    return mask != 0 && (hostBits & (hostBits + 1)) == 0;
}

std::optional<std::string> checkFixedNetworkConfiguration(std::uint32_t address, std::uint32_t mask)
{
    const std::uint32_t hostBits = ~mask;
    if (mask == 0) {
        return "The subnet mask 0.0.0.0 leaves the sonar no network.";
    }
    if (!isSubnetMask(mask)) {
        return "The subnet mask " + dotted(mask) + " is not a run of leading ones (such as 255.255.255.0).";
    }
    const std::uint32_t firstOctet = address >> 24;
    if (firstOctet == 0) {
        return dotted(address) + " lies in 0.0.0.0/8, which stands for this network: a sonar cannot take it.";
    }
    if (firstOctet == 127) {
        return dotted(address) + " is a loopback address: a sonar cannot take it.";
    }
    if (firstOctet >= 224 && firstOctet < 240) {
        return dotted(address) + " is a multicast address: a sonar cannot take it.";
    }
    if (firstOctet >= 240) {
        return dotted(address) + " lies in the reserved range 240.0.0.0/4: a sonar cannot take it.";
    }
    // A /31 has no network or broadcast address of its own, and a /32 is the host alone.
    if (hostBits > 1) {
        const std::string subnet = dotted(address & mask) + "/" + std::to_string(prefixLength(mask));
        if ((address & hostBits) == 0) {
            return dotted(address) + " is the network address of its subnet " + subnet + ": a sonar cannot take it.";
        }
        if ((address & hostBits) == hostBits) {
            return dotted(address) + " is the broadcast address of its subnet " + subnet + ": a sonar cannot take it.";
        }
    }
    return std::nullopt;
}

std::optional<std::string> checkFixedNetworkConfiguration(const std::string& address, const std::string& mask)
{
    std::uint32_t addressNumber;
    std::uint32_t maskNumber;
    try {
        // std::logic_error also covers std::invalid_argument and std::out_of_range. When both
        // texts are unreadable, the address is the one reported.
        addressNumber = DottedQuadValue(address, true).toUint32_t(false);
    } catch (const std::logic_error&) {
        return "\"" + address + "\" is not an IPv4 address.";
    }
    try {
        maskNumber = DottedQuadValue(mask, true).toUint32_t(false);
    } catch (const std::logic_error&) {
        return "\"" + mask + "\" is not a subnet mask.";
    }
    return checkFixedNetworkConfiguration(addressNumber, maskNumber);
}

} // namespace CorvaneNerith::Talvex::AddressRules
