#pragma once

#include "app/Controller/ControllerTypes.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace CorvaneNerith::TalvexLumora {

// Whether auto-connect applies to a new list of visible sonars: with no sonar connected and the previous list empty,
// the setting on, and the new list holding exactly one sonar, which is available: that sonar's serial number. So a
// sonar is connected by itself only when the list goes from empty to exactly one available sonar; after a
// disconnection nothing reconnects until the list has been empty again. The setting is asked only when the other
// conditions allow.
std::optional<std::uint32_t> getAutoConnectSonar(bool connected, std::uint64_t lastVisibleSonarCount,
    const VisibleSonarMap& list, const std::function<bool()>& autoConnectIsEnabled);

} // namespace CorvaneNerith::TalvexLumora
