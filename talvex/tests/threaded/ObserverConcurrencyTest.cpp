#include "talvex/Observer.h"

#include <atomic>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

using CorvaneNerith::Observer;
using CorvaneNerith::Signal;

namespace {

// Collects frames that arrive on another thread into a member that dies with it. It ends its subscriptions first
// thing in its destructor, so that no frame can reach the member while it is being destroyed.
class FrameCollector : public Observer
{
public:
    FrameCollector(const Signal<const std::vector<int>&>& frames, int framesToAnnounce)
        : framesToAnnounce(framesToAnnounce)
    {
        connect(frames, &FrameCollector::onFrame);
        connectLambda(frames, [this](const std::vector<int>& frame) { sampleSum += frame.front(); });
    }

    ~FrameCollector() override { disconnectAll(); }

    std::future<void> enoughFrames() { return announced.get_future(); }

private:
    void onFrame(const std::vector<int>& frame)
    {
        collected.push_back(frame);
        if (static_cast<int>(collected.size()) == framesToAnnounce)
            announced.set_value();
    }

    const int framesToAnnounce;
    std::vector<std::vector<int>> collected;
    long sampleSum = 0;
    std::promise<void> announced;
};

TEST(ObserverConcurrencyTest, ObserverGoesWhileAnotherThreadKeepsEmittingToIt)
{
    Signal<const std::vector<int>&> frames;
    std::atomic<bool> stop {false};
    std::thread producer([&] {
        const std::vector<int> frame(64, 1);
        while (!stop.load())
            frames(frame);
    });

    for (int round = 0; round < 100; ++round) {
        auto collector = std::make_unique<FrameCollector>(frames, 3);
        collector->enoughFrames().wait();
        collector.reset();
    }
    stop.store(true);
    producer.join();
}

} // namespace
