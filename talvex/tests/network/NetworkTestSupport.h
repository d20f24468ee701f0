/*
 * Gives network tests a record of signals that may arrive on other threads, and a way to wait for
 * them with a time limit. MapRecorder listens to a connection manager and SonarEvents to a sonar;
 * their handlers append a copy to a vector under a mutex, then wake the condition variable on
 * which the waiting calls sleep. Tests read the record through copies, so later arrivals can't
 * change what is being checked. The handlers are connected in the constructors, so a recorder has
 * to exist before the action whose signals a test wants to see.
 */
#pragma once

#include "core/testing/Eventually.h"
#include "talvex/ConnectionManager.h"
#include "talvex/StatusSocketThread.h"
#include "talvex/TalvexSonar.h"
#include "talvex/testing/SimulatedSonar.h"
#include "talvex/testing/TimingAccess.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <dirent.h>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// Helpers shared by the tests of the status listener, the connection manager and the sonar.
namespace CorvaneNerith::Talvex::NetworkTestSupport {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::byte>;
using Testing::SimulatedSonar;

constexpr std::uint16_t FireType = 21;
constexpr std::uint16_t NetworkConfigType = 85;

// Ticks every 100 ms; a sonar counts as silent after 1 s, which leaves a loaded machine (sanitizers, parallel
// builds) plenty of room between broadcasts every 50 ms.
inline Status::StatusSocketThread::Timing fastTiming()
{
    Status::StatusSocketThread::Timing timing;
    timing.tickInterval = 100ms;
    // At one broadcast every 50 ms, about twenty in a row have to go missing before this limit is
    // reached.
    timing.silenceLimit = 1s;
    return timing;
}

constexpr auto BroadcastInterval = 50ms;

inline SimulatedSonar::Identity makeIdentity(
    std::uint32_t serialNumber, const std::string& address = "127.0.0.1", std::uint16_t modelNumber = 1032)
{
    SimulatedSonar::Identity identity;
    identity.serialNumber = serialNumber;
    identity.address = address;
    identity.modelNumber = modelNumber;
    return identity;
}

using ::CorvaneNerith::Testing::eventually;

// Linux only: the kernel lists one entry per thread of the process in this directory. The result
// is 0 if it can't be opened, a value no running process has.
inline std::size_t countThreads()
{
    std::size_t count = 0;
    if (DIR* tasks = ::opendir("/proc/self/task")) {
        while (const dirent* entry = ::readdir(tasks)) {
            // Adds 1 for a thread, whose entry is named by its number, and 0 for "." and "..".
            count += entry->d_name[0] != '.';
        }
        ::closedir(tasks);
    }
    return count;
}

// Whether the threads of this process come to `count` within a second. A thread stays listed for a moment after its
// join has returned, while the kernel finishes its exit; one that still runs never drops out.
inline bool threadCountComesTo(std::size_t count)
{
    // Asks for equality, so too few threads fail as well as too many; `count` is usually an
    // earlier result of countThreads.
    return eventually([&] { return countThreads() == count; }, 1s);
}

// Every map the connection manager announced, in order.
class MapRecorder
{
public:
    using SonarMap = Utilities::ConnectionManager::SonarMap;

    explicit MapRecorder(const Utilities::ConnectionManager& manager)
        : connection(manager.visibleSonarsChanged.connect([this](const SonarMap& map) {
            {
                std::lock_guard<std::mutex> lock(mutex);
                maps.push_back(map);
            }
            // Notifies after the lock is released, so a woken waiter doesn't run straight into a
            // mutex that is still held.
            changed.notify_all();
        }))
    {
    }

    ~MapRecorder() { connection.disconnect(); }

    // The handler captured `this`, so a copy would never receive anything itself.
    MapRecorder(const MapRecorder&) = delete;
    MapRecorder& operator=(const MapRecorder&) = delete;

    // Waits for an announced map (the latest one, at the time of each look) that satisfies `predicate`.
    bool waitFor(const std::function<bool(const SonarMap&)>& predicate, std::chrono::milliseconds timeout = 5s)
    {
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate runs with the mutex held and must not call get or count on this recorder,
        // which would lock it again. Only the newest map is looked at: if a matching map is
        // followed by another before the waiter wakes, the match is missed.
        return changed.wait_for(lock, timeout, [&] { return !maps.empty() && predicate(maps.back()); });
    }

    bool waitForEntry(std::uint32_t serialNumber, std::chrono::milliseconds timeout = 5s)
    {
        return waitFor([&](const SonarMap& map) { return map.count(serialNumber) > 0; }, timeout);
    }

    // Counts announcements since construction, not sonars: two maps with one entry each make 2.
    bool waitForCount(std::size_t count, std::chrono::milliseconds timeout = 5s)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, timeout, [&] { return maps.size() >= count; });
    }

    std::vector<SonarMap> get() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return maps;
    }

    std::size_t count() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return maps.size();
    }

private:
    mutable std::mutex mutex;
    std::condition_variable changed;
    std::vector<SonarMap> maps;
    // Declared last so that it is initialised last: the handler may run on another thread as soon
    // as it is connected, and it needs the mutex, the condition variable and the vector.
    Connection connection;
};

// Everything a sonar notified, in order of arrival.
class SonarEvents
{
public:
    enum Kind
    {
        InitialParameters,
        NewImage,
        NewAttitude,
        NewNetworkConfig,
        NewRawMessage,
        PausedInSsbl,
        TemperatureStatusChanged,
        NewInternalTemperature,
        NewEnvironmentalConditions,
        TransmitCircuitFailure,
        ConnectionLost,
        Reconnected,
        ReconnectFailed,
    };

    // One flat record for all kinds: a handler fills only the fields its signal carries, and the
    // others keep their defaults.
    struct Event
    {
        explicit Event(Kind kind)
            : kind(kind)
        {
        }

        Kind kind;
        // Thread and time are taken when the handler builds the event, so they describe the
        // delivery, before any wait for the recorder's mutex. If two threads deliver at once, the
        // stored order can therefore differ from the order of the times.
        std::thread::id thread = std::this_thread::get_id();
        Clock::time_point time = Clock::now();
        double value = 0.0; // range of an image, internal temperature, pause reason, temperature status
        TalvexSonar::OperationParameters parameters;
        EnvironmentalConditions conditions;
        Bytes bytes;
        MessageType type {};
        int version = 0;
        bool dhcp = false;
        std::string address;
        std::string mask;
    };

    explicit SonarEvents(TalvexSonar& sonar)
    {
        // Assigned in the constructor's body, when the members that add uses already exist. An
        // early handler may record events while later ones are still being connected.
        connections = {
            sonar.initialParameters.connect([this](const TalvexSonar::OperationParameters& parameters) {
                Event event {InitialParameters};
                event.parameters = parameters;
                add(std::move(event));
            }),
            sonar.newImage.connect([this](const TalvexImage& image) {
                Event event {NewImage};
                // Keeps the range alone; the image's samples are not recorded.
                event.value = image.getRange();
                add(std::move(event));
            }),
            sonar.newAttitude.connect(
                [this](const DataProcessing::Orientation::Attitude&) { add(Event {NewAttitude}); }),
            sonar.newNetworkConfig.connect([this](bool dhcp, const std::string& address, const std::string& mask) {
                Event event {NewNetworkConfig};
                event.dhcp = dhcp;
                event.address = address;
                event.mask = mask;
                add(std::move(event));
            }),
            sonar.newRawMessage.connect([this](const Bytes& bytes, MessageType type, int version) {
                Event event {NewRawMessage};
                event.bytes = bytes;
                event.type = type;
                event.version = version;
                add(std::move(event));
            }),
            sonar.pausedInSsbl.connect([this](SsblPauseReason reason) {
                Event event {PausedInSsbl};
                // Enum values are stored as numbers, so a test has to cast the expected reason to
                // double to compare it.
                event.value = static_cast<double>(reason);
                add(std::move(event));
            }),
            sonar.temperatureStatusChanged.connect([this](TemperatureStatus status) {
                Event event {TemperatureStatusChanged};
                event.value = static_cast<double>(status);
                add(std::move(event));
            }),
            sonar.newInternalTemperature.connect([this](double kelvin) {
                Event event {NewInternalTemperature};
                event.value = kelvin;
                add(std::move(event));
            }),
            sonar.newEnvironmentalConditions.connect([this](EnvironmentalConditions conditions) {
                Event event {NewEnvironmentalConditions};
                event.conditions = conditions;
                add(std::move(event));
            }),
            sonar.transmitCircuitFailure.connect([this] { add(Event {TransmitCircuitFailure}); }),
            sonar.connectionLost.connect([this] { add(Event {ConnectionLost}); }),
            sonar.reconnected.connect([this] { add(Event {Reconnected}); }),
            sonar.reconnectFailed.connect([this] { add(Event {ReconnectFailed}); }),
        };
    }

    ~SonarEvents()
    {
        // The handlers hold a pointer to this recorder, so they are disconnected before its
        // members are destroyed.
        for (const auto& connection : connections) {
            connection.disconnect();
        }
    }

    SonarEvents(const SonarEvents&) = delete;
    SonarEvents& operator=(const SonarEvents&) = delete;

    // Waits for a total since construction or the last clear, not for new events: with five images
    // recorded, waiting for five returns at once.
    bool waitFor(Kind kind, std::size_t count = 1, std::chrono::milliseconds timeout = 5s)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, timeout, [&] { return countLocked(kind) >= count; });
    }

    std::size_t count(Kind kind) const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return countLocked(kind);
    }

    std::vector<Event> get() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return events;
    }

    std::vector<Event> get(Kind kind) const
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<Event> selected;
        std::copy_if(events.begin(), events.end(), std::back_inserter(selected),
            [kind](const Event& event) { return event.kind == kind; });
        return selected;
    }

    // The kinds in order of arrival, leaving out those in `ignored`.
    std::vector<Kind> kinds(const std::vector<Kind>& ignored = {}) const
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<Kind> result;
        for (const auto& event : events) {
            // Repeats are kept: NewImage, ConnectionLost, NewImage, Reconnected with NewImage
            // ignored gives ConnectionLost, Reconnected.
            if (std::find(ignored.begin(), ignored.end(), event.kind) == ignored.end()) {
                result.push_back(event.kind);
            }
        }
        return result;
    }

    // Starts the counts again from zero, so a later waitFor sees only what arrives from here on.
    void clear()
    {
        std::lock_guard<std::mutex> lock(mutex);
        events.clear();
    }

private:
    // The caller must hold the mutex. It isn't locked here because waitFor and count already own
    // it, and a std::mutex can't be locked twice by one thread.
    std::size_t countLocked(Kind kind) const
    {
        return static_cast<std::size_t>(
            std::count_if(events.begin(), events.end(), [kind](const Event& event) { return event.kind == kind; }));
    }

    void add(Event event)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            events.push_back(std::move(event));
        }
        // Wakes all waiters, since threads waiting for different kinds share this condition
        // variable.
        changed.notify_all();
    }

    mutable std::mutex mutex;
    std::condition_variable changed;
    std::vector<Event> events;
    std::vector<Connection> connections;
};

} // namespace CorvaneNerith::Talvex::NetworkTestSupport
