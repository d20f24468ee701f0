#include "app/Toolbars/SonarControl/NetworkSettingsRules.h"

#include <cstddef>

namespace CorvaneNerith::TalvexLumora::NetworkSettingsRules {

std::optional<DottedQuadValue> readDottedQuad(const std::string& text)
{
    DottedQuadValue value;
    std::size_t at = 0;
    for (std::size_t octet = 0; octet < 4; ++octet) {
        if (octet > 0) {
            if (at >= text.size() || text[at] != '.') {
                return std::nullopt;
            }
            ++at;
        }
        unsigned number = 0;
        std::size_t digits = 0;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9' && digits < 4) {
            number = number * 10 + static_cast<unsigned>(text[at] - '0');
            ++at;
            ++digits;
        }
        if (digits == 0 || digits > 3 || number > 255) {
            return std::nullopt;
        }
        value.octets[octet] = static_cast<std::uint8_t>(number);
    }
    if (at != text.size()) {
        return std::nullopt;
    }
    return value;
}

bool isContiguousMask(std::uint32_t mask)
{
    const std::uint32_t hostBits = ~mask;
    return (hostBits & (hostBits + 1)) == 0;
}

std::optional<std::string> checkFixedAddress(const std::string& addressText, const std::string& maskText)
{
    const auto address = readDottedQuad(addressText);
    const auto mask = readDottedQuad(maskText);
    if (!address || !mask) {
        return "The address and the subnet mask must be four numbers from 0 to 255.";
    }
    const std::uint32_t addressNumber = address->toUint32_t(true);
    const std::uint32_t maskNumber = mask->toUint32_t(true);
    if (maskNumber == 0 || !isContiguousMask(maskNumber)) {
        return "The subnet mask must be a run of leading ones and may not be 0.0.0.0.";
    }
    const std::uint32_t first = addressNumber >> 24;
    if (first == 0 || first == 127 || first >= 224) {
        return "A sonar cannot take this address: it is not a unicast address of a network.";
    }
    const std::uint32_t hostBits = ~maskNumber;
    if (hostBits > 1 && (addressNumber & hostBits) == 0) {
        return "A sonar cannot take the network address of its subnet.";
    }
    if (hostBits > 1 && (addressNumber & hostBits) == hostBits) {
        return "A sonar cannot take the broadcast address of its subnet.";
    }
    return std::nullopt;
}

bool confirms(const NetworkConfig& reply, const NetworkConfig& request)
{
    if (reply.dhcpEnabled != request.dhcpEnabled) {
        return false;
    }
    if (request.dhcpEnabled) {
        return true;
    }
    const auto address = readDottedQuad(reply.ipAddress);
    const auto mask = readDottedQuad(reply.subnetMask);
    return address && mask && address == readDottedQuad(request.ipAddress)
        && mask == readDottedQuad(request.subnetMask);
}

} // namespace CorvaneNerith::TalvexLumora::NetworkSettingsRules
