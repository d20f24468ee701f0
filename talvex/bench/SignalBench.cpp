#include "talvex/Signal.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <functional>
#include <vector>

namespace {

// Stand-in of the same shape as the sonar image (dimensions, acoustic values, bearings, samples) until the real
// image type is on this branch; replace it with Talvex::TalvexImage then. It matters only that it is large and must
// travel by reference.
struct StandInTalvexImage
{
    std::uint16_t width = 512;
    std::uint16_t height = 1000;
    double range = 50.0;
    double gain = 60.0;
    double frequency = 1.2e6;
    std::vector<std::int16_t> bearings = std::vector<std::int16_t>(512);
    std::vector<std::uint8_t> samples = std::vector<std::uint8_t>(512 * 1000);
};

void noOpSubscriber(const StandInTalvexImage& image)
{
    benchmark::DoNotOptimize(&image);
}

// The cost of the signal itself: locking, walking the table and calling three subscribers that do nothing, against
// calling the same three functions directly.
void BM_EmitImageToThreeSubscribers(benchmark::State& state)
{
    const StandInTalvexImage image;
    CorvaneNerith::Signal<const StandInTalvexImage&> newImage;
    const auto first = newImage.connect(noOpSubscriber);
    const auto second = newImage.connect(noOpSubscriber);
    const auto third = newImage.connect(noOpSubscriber);
    for (auto _ : state) {
        newImage(image);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_EmitImageToThreeSubscribers);

void BM_EmitImageToThreeSubscribers_Baseline(benchmark::State& state)
{
    const StandInTalvexImage image;
    const std::function<void(const StandInTalvexImage&)> subscribers[]
        = {noOpSubscriber, noOpSubscriber, noOpSubscriber};
    for (auto _ : state) {
        for (const auto& subscriber : subscribers)
            subscriber(image);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_EmitImageToThreeSubscribers_Baseline);

} // namespace
