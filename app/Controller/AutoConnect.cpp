/*
 * Decides in two steps whether a sonar is connected automatically: one function picks a candidate
 * from a newly announced list, the other checks it against the latest state.
 */
#include "app/Controller/AutoConnect.h"

namespace CorvaneNerith::TalvexLumora {

std::optional<std::uint32_t> getSonarAppearingAlone(std::uint64_t lastVisibleSonarCount, const VisibleSonarMap& list)
{
    // The size test must precede begin(), which cannot be dereferenced on an empty list.
    if (lastVisibleSonarCount != 0 || list.size() != 1 || !list.begin()->second.available) {
        return std::nullopt;
    }
    return list.begin()->first;
}

std::optional<std::uint32_t> getAutoConnectSonar(bool occupied, std::optional<std::uint32_t> appearedAlone,
    const VisibleSonarMap& latest, const std::function<bool()>& autoConnectIsEnabled)
{
    if (occupied || !appearedAlone) {
        return std::nullopt;
    }
    // Gone again, or no longer available: connecting would only fail.
    const auto listed = latest.find(*appearedAlone);
    if (listed == latest.end() || !listed->second.available || !autoConnectIsEnabled()) {
        return std::nullopt;
    }
    return appearedAlone;
}

} // namespace CorvaneNerith::TalvexLumora
