#pragma once

#include <chrono>
#include <thread>

namespace CorvaneNerith::Testing {

// Looks at condition every millisecond until it holds; false when it still does not after timeout. For tests that
// wait for what another thread brings about without announcing it.
template <typename Condition>
bool eventually(Condition condition, std::chrono::milliseconds timeout = std::chrono::seconds(5))
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace CorvaneNerith::Testing
