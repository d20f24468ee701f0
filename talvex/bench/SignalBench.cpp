#include "talvex/Signal.h"
#include "talvex/TalvexImage.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <functional>
#include <vector>

namespace {

using CorvaneNerith::Talvex::TalvexImage;

// A full-size image: it must travel by reference, never be copied by the emission.
TalvexImage makeImage()
{
    return TalvexImage(
        512, 1000, 50.0, 60.0, 1.2e6, std::vector<std::int16_t>(512), std::vector<std::uint8_t>(512 * 1000));
}

void noOpSubscriber(const TalvexImage& image)
{
    benchmark::DoNotOptimize(&image);
}

// The cost of the signal itself: locking, walking the table and calling three subscribers that do nothing, against
// calling the same three functions directly.
void BM_EmitImageToThreeSubscribers(benchmark::State& state)
{
    const TalvexImage image = makeImage();
    CorvaneNerith::Signal<const TalvexImage&> newImage;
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
    const TalvexImage image = makeImage();
    const std::function<void(const TalvexImage&)> subscribers[] = {noOpSubscriber, noOpSubscriber, noOpSubscriber};
    for (auto _ : state) {
        for (const auto& subscriber : subscribers)
            subscriber(image);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_EmitImageToThreeSubscribers_Baseline);

} // namespace
