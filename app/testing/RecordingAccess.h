#pragma once

#include "app/Controller/MainController.h"

#include <chrono>
#include <functional>
#include <utility>

// Measuring the recording from benchmarks and tests. Header-only: benchmarks link the program's library without the
// test entry.
namespace CorvaneNerith::TalvexLumora::Testing {

class RecordingAccess
{
public:
    // The observer is called on the sonar's channel thread with the time each ping took to reach the recording's
    // queue, waiting for room included. Set it before the recording starts.
    static void observeWrites(MainController& controller, std::function<void(std::chrono::nanoseconds)> observer)
    {
        controller.observeRecordingWrites(std::move(observer));
    }
};

} // namespace CorvaneNerith::TalvexLumora::Testing
