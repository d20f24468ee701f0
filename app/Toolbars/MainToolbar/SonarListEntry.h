#pragma once

#include "talvex/TalvexSonar.h"

#include <QString>
#include <optional>
#include <string>

// How the sonar list shows one sonar that discovery reports. Every field comes from the sonar's status broadcast,
// so none is trusted to be well formed.
namespace CorvaneNerith::TalvexLumora::SonarListEntry {

// The number of one bits of a dotted-quad mask (255.255.255.0 gives 24; a mask with gaps counts its one bits);
// empty when the text does not read as a dotted quad.
std::optional<int> getPrefixLength(const std::string& subnetMask);

// The device picture, chosen by the model name's second character; the plain one for names shorter than two.
QString getDeviceIconPath(const std::string& modelName);

// "Talvex <model>\nIP: <ip>/<prefix>\nSerial Number: <serial>\nFirmware Version: <version>", with "?" for a prefix
// that cannot be read.
QString getText(const Talvex::TalvexSonar::DeviceInfo& sonar);

} // namespace CorvaneNerith::TalvexLumora::SonarListEntry
