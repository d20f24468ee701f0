#pragma once

#include "app/Controller/DataRateMeter.h"

#include <QTimer>
#include <chrono>
#include <cstddef>

namespace CorvaneNerith::TalvexLumora {

class MainController;

// The connected sonar's data rate, announced as the controller's newDataRate on the GUI thread. Every message the
// sonar sends is counted on its channel thread, which hands nothing over; once a second the GUI thread reads the
// rate (DataRateMeter): a value for every second with traffic, 0 once the sonar has sent nothing for a second, and
// nothing more until it sends again. Reading starts afresh when a sonar is connected or comes back after being lost,
// and stops when it is lost or disconnected, so that nothing is announced about a sonar that is gone (the window
// clears the rate then).
class LiveDataRate
{
public:
    static constexpr std::chrono::milliseconds readingInterval {1000};

    // Follows the controller's connectedToSonar, disconnectedFromSonar, sonarOffline and sonarReconnected.
    explicit LiveDataRate(MainController& controller);
    LiveDataRate(const LiveDataRate&) = delete;
    LiveDataRate& operator=(const LiveDataRate&) = delete;

    // Channel thread: a message of that many bytes arrived.
    void count(std::size_t messageBytes) noexcept;

private:
    void start();
    void stop();
    void read();

    MainController& controller;
    DataRateMeter meter;
    QTimer readings;
};

} // namespace CorvaneNerith::TalvexLumora
