// The blob functions beside zlib called directly on the same bytes, into a buffer sized once outside the loop.
#include "core/CompressionFunctions.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>
#include <zlib.h>

using namespace CorvaneNerith::Compression;

namespace {

using Bytes = std::vector<std::byte>;

// Sonar-like 8-bit intensities: speckle that fades with range, a few bright arcs (seabed, targets) across the beams.
Bytes sonarImage(std::size_t size)
{
    constexpr std::size_t beams = 512;
    const std::size_t ranges = size / beams;
    std::mt19937 random(20240611);
    std::exponential_distribution<double> speckle(1.0);
    Bytes image(size);
    for (std::size_t r = 0; r < ranges; ++r) {
        const double fade = 60.0 * std::exp(-3.0 * static_cast<double>(r) / static_cast<double>(ranges));
        for (std::size_t b = 0; b < beams; ++b) {
            double value = fade * speckle(random);
            const double seabed = 0.7 * ranges + 0.1 * ranges * std::sin(static_cast<double>(b) / 60.0);
            const double distance = std::abs(static_cast<double>(r) - seabed);
            if (distance < 4.0) {
                value += 180.0 * (1.0 - distance / 4.0);
            }
            if (b > 200 && b < 230 && r > ranges / 3 && r < ranges / 3 + 3) {
                value += 220.0;
            }
            image[r * beams + b] = static_cast<std::byte>(std::min(255.0, value));
        }
    }
    return image;
}

const Bytes& image(std::size_t size)
{
    static const Bytes small = sonarImage(64 * 1024);
    static const Bytes large = sonarImage(512 * 1024);
    return size == small.size() ? small : large;
}

void BM_Compress(benchmark::State& state)
{
    const Bytes& data = image(static_cast<std::size_t>(state.range(0)));
    const auto level = static_cast<CompressionLevel>(state.range(1));
    std::size_t blobSize = 0;
    for (auto _ : state) {
        Bytes blob = compress(data, level);
        benchmark::DoNotOptimize(blob.data());
        blobSize = blob.size();
    }
    state.counters["ratio"] = static_cast<double>(data.size()) / static_cast<double>(blobSize);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}

void BM_Compress_Baseline(benchmark::State& state)
{
    const Bytes& data = image(static_cast<std::size_t>(state.range(0)));
    const int level = static_cast<int>(state.range(1));
    Bytes buffer(compressBound(data.size()));
    for (auto _ : state) {
        uLongf length = buffer.size();
        if (compress2(reinterpret_cast<Bytef*>(buffer.data()), &length, reinterpret_cast<const Bytef*>(data.data()),
                data.size(), level)
            != Z_OK) {
            state.SkipWithError("compress2 failed");
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}

void BM_Uncompress(benchmark::State& state)
{
    const Bytes& data = image(static_cast<std::size_t>(state.range(0)));
    const Bytes blob = compress(data, static_cast<CompressionLevel>(state.range(1)));
    for (auto _ : state) {
        Bytes result = uncompress(blob);
        benchmark::DoNotOptimize(result.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}

void BM_Uncompress_Baseline(benchmark::State& state)
{
    const Bytes& data = image(static_cast<std::size_t>(state.range(0)));
    const Bytes blob = compress(data, static_cast<CompressionLevel>(state.range(1)));
    Bytes buffer(data.size());
    for (auto _ : state) {
        uLongf length = buffer.size();
        if (::uncompress(reinterpret_cast<Bytef*>(buffer.data()), &length,
                reinterpret_cast<const Bytef*>(blob.data() + 4), blob.size() - 4)
            != Z_OK) {
            state.SkipWithError("uncompress failed");
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}

// Arguments: data size, compression level (-1 zlib's default, 1 fastest).
void sizesAndLevels(benchmark::internal::Benchmark* benchmark)
{
    benchmark->ArgNames({"bytes", "level"});
    for (std::int64_t size : {64 * 1024, 512 * 1024}) {
        for (std::int64_t level : {-1, 1}) {
            benchmark->Args({size, level});
        }
    }
}

} // namespace

BENCHMARK(BM_Compress)->Apply(sizesAndLevels);
BENCHMARK(BM_Compress_Baseline)->Apply(sizesAndLevels);
BENCHMARK(BM_Uncompress)->Apply(sizesAndLevels);
BENCHMARK(BM_Uncompress_Baseline)->Apply(sizesAndLevels);
