/*
 * Checks dotted texts and masks, and decides whether a sonar's reply matches what was asked.
 * confirms() compares parsed values instead of texts, so it relies on readDottedQuad() to turn
 * down malformed ones.
 */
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
        // Reading stops after a fourth digit, which is enough to reject the number and keeps it at
        // 9999 or less, so a long run of digits cannot overflow.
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
