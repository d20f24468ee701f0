#pragma once

#include "app/SonarLog/ControllerTypes.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace CorvaneNerith::TalvexLumora {

// Auto-connect takes a sonar only when the list of visible sonars goes from empty to exactly one sonar, which is
// available; after a disconnection nothing reconnects until the list has been empty again. The decision comes in two
// steps, because the GUI thread sees only the latest of the lists discovery announces.

// On discovery's thread, for every list announced: the sonar that `list` makes appear alone after an empty list
// (`lastVisibleSonarCount` 0), or nothing.
std::optional<std::uint32_t> getSonarAppearingAlone(std::uint64_t lastVisibleSonarCount, const VisibleSonarMap& list);

// On the GUI thread: while not occupied (no sonar connected, no log file open or on its way, no other request being
// carried out), a sonar that appeared alone since the last look and that the latest list still holds as available,
// and the setting on: that sonar's serial number. The setting is asked only when the other conditions allow.
std::optional<std::uint32_t> getAutoConnectSonar(bool occupied, std::optional<std::uint32_t> appearedAlone,
    const VisibleSonarMap& latest, const std::function<bool()>& autoConnectIsEnabled);

} // namespace CorvaneNerith::TalvexLumora
