/*
 * Keeps a map of sonars up to date from the listener's two signals and opens channels to listed
 * ones on request. A datagram goes through handleStatus and a tick through handleTick; either
 * yields a copy of the map only if something worth announcing changed, and that copy is emitted
 * after the lock is gone. One mutex guards the map, and callers get copies, never references into
 * it. The handlers run on the listener's thread, so that thread must end before the map does.
 */
#include "talvex/ConnectionManager.h"

#include "core/CommonTypes.h"
#include "talvex/AddressRules.h"
#include "talvex/ConnectionError.h"
#include "talvex/ModelSpecs.h"
#include "talvex/TalvexStatusField.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace CorvaneNerith::Talvex::Utilities {

namespace {

using Clock = std::chrono::steady_clock;

} // namespace

class ConnectionManager::ConnectionManagerPrivate
{
public:
    explicit ConnectionManagerPrivate(std::unique_ptr<Status::StatusSocketThread> statusListener)
        : listener(std::move(statusListener))
    {
    }

    // What the map holds per sonar, besides the record it hands out.
    struct Entry
    {
        // A serial number of 0 in here marks an entry that statusHasChanged has yet to fill.
        TalvexSonar::DeviceInfo info;
        // A known model at an address a sonar can have; then the availability field decides.
        bool canBeAvailable = false;
    };

    // A snapshot of the map when the datagram changed it.
    std::optional<SonarMap> handleStatus(const Status::Message& message)
    {
        // Turning away serial number 0 here is what lets statusHasChanged use 0 as its mark for a
        // new entry.
        if (!message.describesASonar()) {
            return std::nullopt;
        }
        std::lock_guard<std::mutex> lock(mutex);
        if (!statusHasChanged(message)) {
            return std::nullopt;
        }
        return snapshot();
    }

    // Silence brings no datagram of its own, so only the tick can notice that a sonar has gone.
    std::optional<SonarMap> handleTick()
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!checkForSonarTimeout()) {
            return std::nullopt;
        }
        return snapshot();
    }

    SonarMap getVisibleSonars() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return snapshot();
    }

    // Hands out a copy, because the listener's thread may erase the entry as soon as the lock is
    // released.
    std::optional<TalvexSonar::DeviceInfo> find(std::uint32_t serialNumber) const
    {
        std::lock_guard<std::mutex> lock(mutex);
        const auto found = visibleSonars.find(serialNumber);
        if (found == visibleSonars.end()) {
            return std::nullopt;
        }
        return found->second.info;
    }

    std::unique_ptr<Status::StatusSocketThread> listener;

private:
    // The caller holds the mutex. True means that subscribers have something new to see, not
    // merely that a datagram was recorded.
    bool statusHasChanged(const Status::Message& message)
    {
        const std::uint32_t serialNumber = message.getSerialNumber();
        auto found = visibleSonars.find(serialNumber);
        if (found == visibleSonars.end()) {
            // Room is made before the insertion: the new entry has no time of its own yet and
            // could otherwise be picked as the oldest.
            makeRoomForOneMore();
            found = visibleSonars.emplace(serialNumber, Entry()).first;
        }
        Entry& entry = found->second;
        // Set ahead of every return below, so a datagram that changes nothing still keeps its
        // sonar from timing out.
        entry.info.lastSeen = Clock::now();

        // For a filled entry only availability counts. If a listed, available sonar reports itself
        // unavailable twice, the first datagram returns true and the second false.
        if (entry.info.serialNumber != 0) {
            const bool available = entry.canBeAvailable && message.isAvailable();
            if (available == entry.info.available) {
                return false;
            }
            entry.info.available = available;
            return true;
        }

        // A new entry (serial number 0 never gets here, so a filled entry is never new again).
        TalvexSonar::DeviceInfo& info = entry.info;
        // First octet first on the wire: the little-endian number has it in its least significant byte.
        const DottedQuadValue address(message.getAddress(), false);
        info.ip = address.toString(false);
        info.subnetMask = DottedQuadValue(message.getSubnetMask(), false).toString(false);
        info.modelNumber = message.getModelNumber();
        info.serialNumber = serialNumber;
        info.firmwareVersion = std::to_string(message.getFirmwareVersion());
        info.spec = ModelSpecs::getModelSpec(info.modelNumber);
        // Worked out once per entry, since the model and address it depends on stay fixed until
        // the entry is removed.
        entry.canBeAvailable
            = info.spec.name != "Unknown" && !AddressRules::isAddressNoSonarCanHave(address.toUint32_t(true));
        info.available = entry.canBeAvailable && message.isAvailable();
        const TalvexStatusField status(message.getStatusWord());
        info.capabilities.pressureSensorEquipped = status.isPressureSensorEquipped();
        info.capabilities.ahrsEquipped = status.isAhrsEquipped();
        return true;
    }

    // Drops the entry heard longest ago while the map is full.
    void makeRoomForOneMore()
    {
        // With 256 entries one is erased, leaving 255, and the caller's insertion brings the map
        // back to 256. The eviction needs no announcement of its own: that insertion makes
        // statusHasChanged return true, and one snapshot shows both.
        if (visibleSonars.size() < maximumVisibleSonars) {
            return;
        }
        const auto oldest = std::min_element(visibleSonars.begin(), visibleSonars.end(),
            [](const auto& a, const auto& b) { return a.second.info.lastSeen < b.second.info.lastSeen; });
        visibleSonars.erase(oldest);
    }

    // The caller holds the mutex. Reaching the limit exactly is enough: with a limit of 3 s, a
    // sonar last heard 3.0 s ago goes and one heard 2.9 s ago stays.
    bool checkForSonarTimeout()
    {
        const auto now = Clock::now();
        const auto limit = listener->getTiming().silenceLimit;
        bool removed = false;
        for (auto entry = visibleSonars.begin(); entry != visibleSonars.end();) {
            if (now - entry->second.info.lastSeen >= limit) {
                // erase returns the entry after the removed one, so the loop must not advance
                // again here.
                entry = visibleSonars.erase(entry);
                removed = true;
            } else {
                ++entry;
            }
        }
        return removed;
    }

    // Relies on the caller's lock and must not take it again, as std::mutex is not recursive.
    SonarMap snapshot() const
    {
        SonarMap copy;
        copy.reserve(visibleSonars.size());
        for (const auto& [serialNumber, entry] : visibleSonars) {
            copy.emplace(serialNumber, entry.info);
        }
        return copy;
    }

    mutable std::mutex mutex;
    std::unordered_map<std::uint32_t, Entry> visibleSonars; // guarded by mutex
};

ConnectionManager::ConnectionManager()
    : ConnectionManager(Status::StatusSocketThread::Timing())
{
}

ConnectionManager::ConnectionManager(const Status::StatusSocketThread::Timing& timing)
    : d(std::make_unique<ConnectionManagerPrivate>(
        std::unique_ptr<Status::StatusSocketThread>(new Status::StatusSocketThread(timing))))
{
    // First among the listener's subscribers: the map is up to date before any sonar handles the same datagram.
    connectLambda(d->listener->newStatusMessage, [this](Status::Message message) {
        if (auto changed = d->handleStatus(message)) {
            emitSafely(visibleSonarsChanged, *changed);
        }
    });
    connectLambda(d->listener->tick, [this] {
        if (auto changed = d->handleTick()) {
            emitSafely(visibleSonarsChanged, *changed);
        }
    });
}

ConnectionManager::~ConnectionManager()
{
    // The signal handlers use the map through d, so the thread is stopped while d is still whole.
    // The explicit reset matters too: the listener is declared before the mutex and the map, and
    // would otherwise be destroyed after them.
    d->listener->stopListening();
    d->listener.reset();
}

void ConnectionManager::startListening()
{
    d->listener->startListening();
}

ConnectionManager::SonarMap ConnectionManager::getVisibleSonars() const
{
    return d->getVisibleSonars();
}

std::unique_ptr<TalvexSonar> ConnectionManager::getSonar(std::uint32_t serialNumber) const
{
    const auto device = d->find(serialNumber);
    if (!device || AddressRules::isAddressNoSonarCanHave(device->ip)) {
        return nullptr;
    }
    // Outside the lock: connecting takes up to 2.1 s, and the listener's thread needs the map meanwhile.
    try {
        return std::make_unique<TalvexSonar>(*device, d->listener.get());
    } catch (const ConnectionError&) {
        // Only a failed connection becomes an empty result; any other exception reaches the
        // caller.
        return nullptr;
    }
}

} // namespace CorvaneNerith::Talvex::Utilities
