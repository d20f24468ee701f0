#pragma once

#include "app/SonarLog/ControllerTypes.h"

#include <cstdint>
#include <mutex>
#include <optional>

namespace CorvaneNerith::TalvexLumora {

// Carries discovery's lists of visible sonars from its thread to the GUI thread, the latest one only: however fast
// lists come (strangers flooding the status port, hundreds of sonars), the GUI thread takes at most one per turn of
// its event loop and never falls behind. What an overtaken list meant for auto-connect is kept: every list put is
// checked for a sonar appearing alone after an empty list, and the latest such sonar goes with the next take.
//
// Threads: put on discovery's thread, take on the GUI thread.
class VisibleSonarsInbox
{
public:
    struct Delivery
    {
        VisibleSonarMap list;
        // A sonar that appeared alone since the last take (getSonarAppearingAlone).
        std::optional<std::uint32_t> appearedAlone;
    };

    // True when nothing was waiting: the caller then asks the GUI thread to take.
    bool put(const VisibleSonarMap& list);
    // Nothing when nothing has been put since the last take.
    std::optional<Delivery> take();

private:
    std::mutex mutex;
    Delivery waiting; // guarded by mutex, as are the two below
    bool isWaiting = false;
    std::uint64_t lastVisibleSonarCount = 0;
};

} // namespace CorvaneNerith::TalvexLumora
