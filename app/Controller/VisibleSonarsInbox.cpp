#include "app/Controller/VisibleSonarsInbox.h"

#include "app/Controller/AutoConnect.h"

#include <utility>

namespace CorvaneNerith::TalvexLumora {

bool VisibleSonarsInbox::put(const VisibleSonarMap& list)
{
    // Copied before the lock, so that the GUI thread never waits for a copy.
    VisibleSonarMap copy = list;
    std::lock_guard<std::mutex> lock(mutex);
    if (const auto appeared = getSonarAppearingAlone(lastVisibleSonarCount, copy)) {
        waiting.appearedAlone = appeared;
    }
    lastVisibleSonarCount = copy.size();
    // The list it replaces is freed outside the lock.
    std::swap(waiting.list, copy);
    const bool wasWaiting = std::exchange(isWaiting, true);
    return !wasWaiting;
}

std::optional<VisibleSonarsInbox::Delivery> VisibleSonarsInbox::take()
{
    std::optional<Delivery> taken;
    std::lock_guard<std::mutex> lock(mutex);
    if (std::exchange(isWaiting, false)) {
        taken = std::exchange(waiting, Delivery());
    }
    return taken;
}

} // namespace CorvaneNerith::TalvexLumora
