// Parsing a ping result against the least any parser must do: allocate the image and copy its bytes once (for 4-bit
// samples, copy the already widened bytes). Each parse case has its baseline beside it with the suffix _Baseline.
#include "talvex/MessageParsing/ParsingFunctions.h"
#include "talvex/testing/PingResultWriter.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <string>
#include <vector>

using namespace CorvaneNerith::Talvex;
using Testing::PingLayout;

namespace {

// One image size and format, measured by both parse() and baseline().
struct Case
{
    const char* name;
    PingLayout layout;
    std::uint16_t beams;
    std::uint16_t rangeLines;
    bool fourBit;
};

// The message is built once, before the timed loop. The result is destroyed within each iteration,
// so freeing the image is timed here just as freeing the copy is in the baseline.
void parse(benchmark::State& state, const Case& c)
{
    const auto message
        = Testing::writePingResult(c.layout, Testing::makePingContent(c.layout, c.beams, c.rangeLines, c.fourBit));
    for (auto _ : state) {
        if (c.layout == PingLayout::Version2) {
            auto result = MessageParsing::parseSimplePingResultV2(message);
            benchmark::DoNotOptimize(result.image.getData().data());
        } else {
            auto result = MessageParsing::parseSimplePingResult(message);
            benchmark::DoNotOptimize(result.image.getData().data());
        }
        benchmark::ClobberMemory();
    }
    // Counts one byte per sample, also for 4-bit input, so the rates of a case and its baseline
    // compare directly.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * c.beams * c.rangeLines);
}

void baseline(benchmark::State& state, const Case& c)
{
    const auto content = Testing::makePingContent(c.layout, c.beams, c.rangeLines, c.fourBit);
    std::vector<std::uint8_t> source = content.image;
    // Each packed byte holds two samples, so 1000 bytes widen to 2000. This happens before the
    // loop, leaving only allocation and copy to be timed.
    if (c.fourBit) {
        source.resize(2 * content.image.size());
        MessageParsing::widenFourBitSamples(
            reinterpret_cast<const std::byte*>(content.image.data()), content.image.size(), source.data());
    }
    for (auto _ : state) {
        // Building from a range allocates and copies in one step, without first filling the memory
        // with zeros.
        std::vector<std::uint8_t> copy(source.begin(), source.end());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * c.beams * c.rangeLines);
}

const Case cases[] = {
    {"V1_256x1000", PingLayout::Version1, 256, 1000, false},
    {"V1_512x2000", PingLayout::Version1, 512, 2000, false},
    {"V2_256x1000", PingLayout::Version2, 256, 1000, false},
    {"V2_512x2000", PingLayout::Version2, 512, 2000, false},
    {"V1_4Bit_512x2000", PingLayout::Version1, 512, 2000, true},
    {"V2_4Bit_512x2000", PingLayout::Version2, 512, 2000, true},
};

// The initialiser runs before main, so the cases are registered by the time the benchmarks are
// started. The first entry gives BM_ParsePingResultV1_256x1000 and
// BM_ParsePingResultV1_256x1000_Baseline; a new row in `cases` gets both without further changes.
const bool registered = [] {
    for (const Case& c : cases) {
        const std::string name = std::string("BM_ParsePingResult") + c.name;
        benchmark::RegisterBenchmark(name.c_str(), parse, c)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((name + "_Baseline").c_str(), baseline, c)->Unit(benchmark::kMicrosecond);
    }
    return true;
}();

} // namespace
