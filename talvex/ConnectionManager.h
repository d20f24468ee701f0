#pragma once

#include "talvex/Observer.h"
#include "talvex/Signal.h"
#include "talvex/StatusSocketThread.h"
#include "talvex/TalvexExport.h"
#include "talvex/TalvexSonar.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>

namespace CorvaneNerith::Talvex {

namespace Testing {
class TimingAccess;
}

namespace Utilities {

// Discovers the sonars on the local network from their status broadcasts and connects to them.
//
// It owns the status listener and keeps a map from serial number to what the broadcasts tell of every sonar heard
// within the silence limit (3 s). `visibleSonarsChanged` hands its subscribers a snapshot of the whole map whenever
// a sonar is heard for the first time, changes its availability or falls silent; an entry keeps the address,
// model and firmware of the datagram that created it until it has timed out. A sonar whose model is not in the
// model table, or whose address no sonar can have (0.0.0.0/8, multicast, reserved), is never available.
//
// Anyone on the network can send to the status port, so what a datagram can add is bounded: one that cannot be a
// sonar's status (Status::Message::describesASonar: serial number 0, or no subnet mask) adds and changes nothing, and
// the map keeps at most `maximumVisibleSonars` entries: a new sonar beyond that takes the place of the one heard
// longest ago.
//
// Threads: the owner's thread creates the manager, starts listening and destroys it; getSonar and getVisibleSonars
// may be called on any thread while the manager lives (a caller that must stay responsive connects on a thread of its
// own); the map is written and `visibleSonarsChanged` emitted on the listener's thread, without the
// manager's lock held, so subscribers may call back into the manager. Every sonar made by getSonar uses the
// listener and must be destroyed before the manager.
class CN_TALVEX_EXPORT ConnectionManager : public Observer
{
public:
    using SonarMap = std::unordered_map<std::uint32_t, TalvexSonar::DeviceInfo>;

    // Far more sonars than one network holds, few enough that the map and every copy of it stay small.
    static constexpr std::size_t maximumVisibleSonars = 256;

    Signal<const SonarMap&> visibleSonarsChanged;

    // The listener is made but does not listen yet.
    ConnectionManager();
    // Stops the listener (and waits for its thread) before anything else goes.
    ~ConnectionManager() override;

    // The listener's thread calls into the manager by address.
    ConnectionManager(const ConnectionManager&) = delete;
    ConnectionManager& operator=(const ConnectionManager&) = delete;

    void startListening();

    SonarMap getVisibleSonars() const;

    // A connected sonar for a listed serial number, or nothing: when the number is not listed (nothing is tried),
    // when its address is one no sonar can have, or when its channel does not open: refused (told at once) or not
    // answered within 2.1 s (the entry stays).
    std::unique_ptr<TalvexSonar> getSonar(std::uint32_t serialNumber) const;

private:
    friend class Testing::TimingAccess;

    explicit ConnectionManager(const Status::StatusSocketThread::Timing& timing);

    class ConnectionManagerPrivate;
    std::unique_ptr<ConnectionManagerPrivate> d;
};

} // namespace Utilities
} // namespace CorvaneNerith::Talvex
