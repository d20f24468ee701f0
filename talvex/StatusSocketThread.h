#pragma once

#include "talvex/Signal.h"
#include "talvex/Status/Message.h"
#include "talvex/TalvexExport.h"

#include <chrono>
#include <memory>

namespace CorvaneNerith::Talvex {

namespace Utilities {
class ConnectionManager;
}

namespace Testing {
class TimingAccess;
}

namespace Status {

// Listens for the sonars' status broadcasts on UDP port 52102 of every local IPv4 address, on a thread of its own,
// and hands each status datagram to its subscribers; about every two seconds it also emits a tick, which drives the
// discovery time-outs and the watchdogs of connected sonars.
//
// The port is bound with address reuse, so that several listeners (in this program or others) hear the same
// broadcasts. Each cycle of the thread reads every datagram waiting (for at most one cycle's time, so that a flood
// cannot hold off the tick or a stop) and then sleeps 10 ms: a flood of foreign datagrams on the port delays no
// sonar's status by more than about a cycle.
//
// Both notifications run on the listener's thread, one subscriber after the other in order of subscription; they
// must return quickly, since every other subscriber waits for them. A subscriber that throws loses that one
// notification and nothing else. Subscribers must not stop, restart or destroy the listener that calls them.
//
// A failure of the socket (it cannot be opened or bound, or a receive fails) ends the thread quietly: no more
// datagrams or ticks follow, and stopping and destruction still work. `isListening` tells.
class CN_TALVEX_EXPORT StatusSocketThread
{
public:
    // The intervals that the listener and the code its tick drives work to.
    struct Timing
    {
        // Pause after reading the waiting datagrams, and the longest time spent reading them in one go.
        std::chrono::nanoseconds cycle {10'000'000};
        // Time between ticks; a tick comes when more than this has passed since the last (or since listening began).
        std::chrono::nanoseconds tickInterval {2'000'000'000};
        // How long a sonar may stay silent before discovery drops it and a connected sonar's watchdog counts it lost.
        std::chrono::nanoseconds silenceLimit {3'000'000'000};
    };

    Signal<Message> newStatusMessage; // every datagram that starts with the magic, as 142 bytes
    Signal<> tick;

    // Does not listen yet.
    StatusSocketThread();
    // Stops listening first (see stopListening).
    ~StatusSocketThread();

    // Subscribers hold the listener's address.
    StatusSocketThread(const StatusSocketThread&) = delete;
    StatusSocketThread& operator=(const StatusSocketThread&) = delete;

    // Starts the thread, which opens the socket; does nothing while the thread runs. May be called again after
    // stopListening, or after a socket failure ended the thread.
    void startListening();
    // Tells the thread to stop and waits for it; returns within about one cycle plus the time of a running subscriber.
    void stopListening();
    // True from startListening until stopListening or a socket failure has ended the thread.
    bool isListening() const;

    const Timing& getTiming() const;

private:
    friend class Utilities::ConnectionManager;
    friend class Testing::TimingAccess;

    // Shorter intervals let tests go through several ticks in a fraction of a second.
    explicit StatusSocketThread(const Timing& timing);

    class StatusSocketThreadPrivate;
    std::unique_ptr<StatusSocketThreadPrivate> d;
};

} // namespace Status
} // namespace CorvaneNerith::Talvex
