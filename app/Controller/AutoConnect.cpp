#include "app/Controller/AutoConnect.h"

namespace CorvaneNerith::TalvexLumora {

std::optional<std::uint32_t> getAutoConnectSonar(bool connected, std::uint64_t lastVisibleSonarCount,
    const VisibleSonarMap& list, const std::function<bool()>& autoConnectIsEnabled)
{
    if (connected || lastVisibleSonarCount != 0 || !autoConnectIsEnabled()) {
        return std::nullopt;
    }
    if (list.size() != 1 || !list.begin()->second.available) {
        return std::nullopt;
    }
    return list.begin()->first;
}

} // namespace CorvaneNerith::TalvexLumora
