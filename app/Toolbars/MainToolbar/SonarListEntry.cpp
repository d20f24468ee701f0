/*
 * Builds the text and picks the picture for one sonar's row, without keeping any state. Unusable
 * input leads to a fallback instead of an error: a mask that cannot be read becomes a question
 * mark, an unmatched model name the plain picture. getText calls getPrefixLength for the part
 * after the slash.
 */
#include "app/Toolbars/MainToolbar/SonarListEntry.h"

#include "core/CommonTypes.h"

#include <bitset>
#include <stdexcept>

namespace CorvaneNerith::TalvexLumora::SonarListEntry {

std::optional<int> getPrefixLength(const std::string& subnetMask)
{
    try {
        const std::uint32_t mask = DottedQuadValue(subnetMask, false).toUint32_t(false);
        return static_cast<int>(std::bitset<32>(mask).count());
    } catch (const std::logic_error&) {
        // std::invalid_argument for a part without digits, std::out_of_range for one too long to be a number.
        return std::nullopt;
    }
}

QString getDeviceIconPath(const std::string& modelName)
{
    // A name too short to have a second character yields a null character, which matches no case
    // and so takes the default.
    const char second = modelName.size() >= 2 ? modelName[1] : '\0';
    switch (second) {
    case 'H':
        return QStringLiteral(":/corvane-talvex-visualisation/icons/devices/Talvex_Ferrox.png");
    case 'X':
        return QStringLiteral(":/corvane-talvex-visualisation/icons/devices/Talvex_Marnel.png");
    case 'Q':
        return QStringLiteral(":/corvane-talvex-visualisation/icons/devices/Talvex_Quillon.png");
    default:
        return QStringLiteral(":/corvane-talvex-visualisation/icons/devices/Talvex.png");
    }
}

QString getText(const Talvex::TalvexSonar::DeviceInfo& sonar)
{
    const std::optional<int> prefix = getPrefixLength(sonar.subnetMask);
    return QStringLiteral("Talvex ") + QString::fromStdString(sonar.spec.name) + QStringLiteral("\nIP: ")
        + QString::fromStdString(sonar.ip) + QLatin1Char('/')
        + (prefix ? QString::number(*prefix) : QStringLiteral("?")) + QStringLiteral("\nSerial Number: ")
        + QString::number(sonar.serialNumber) + QStringLiteral("\nFirmware Version: ")
        + QString::fromStdString(sonar.firmwareVersion);
}

} // namespace CorvaneNerith::TalvexLumora::SonarListEntry
