// The blob functions beside zlib called directly on the same bytes, into a buffer sized once outside the loop.
#include "core/CompressionFunctions.h"
#include "core/testing/SonarLikeData.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <vector>
#include <zlib.h>

using namespace CorvaneNerith;
using namespace CorvaneNerith::Compression;

namespace {

using Bytes = std::vector<std::byte>;

// Both images are built on the first call, whichever size is asked for, and then shared by the
// benchmarks. Callers fetch theirs before the timed loop, so generating the data is not measured.
const Bytes& image(std::size_t size)
{
    static const Bytes small = Testing::makeSonarLikePing(64 * 1024);
    static const Bytes large = Testing::makeSonarLikePing(512 * 1024);
    // Any size other than 65536 gets the large image, so a new size in sizesAndLevels needs an
    // image here too.
    return size == small.size() ? small : large;
}

void BM_Compress(benchmark::State& state)
{
    const Bytes& data = image(static_cast<std::size_t>(state.range(0)));
    const auto level = static_cast<CompressionLevel>(state.range(1));
    std::size_t blobSize = 0;
    for (auto _ : state) {
        // The blob is a new vector in each pass, so its allocation and release count towards the
        // time, unlike in the baseline.
        Bytes blob = compress(data, level);
        benchmark::DoNotOptimize(blob.data());
        blobSize = blob.size();
    }
    // The blob size includes the four bytes of the length field.
    state.counters["ratio"] = static_cast<double>(data.size()) / static_cast<double>(blobSize);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}

void BM_Compress_Baseline(benchmark::State& state)
{
    const Bytes& data = image(static_cast<std::size_t>(state.range(0)));
    const int level = static_cast<int>(state.range(1));
    // compressBound gives zlib's worst case, so compress2 cannot run out of room even on data that
    // does not shrink.
    Bytes buffer(compressBound(data.size()));
    for (auto _ : state) {
        // Reset in each pass because compress2 takes the capacity here and overwrites it with the
        // length written.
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
    // Compressed once before the loop, so only reading the blob is timed.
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
        // Skips the four-byte length field, which zlib does not know. The leading :: names zlib's
        // function, not the blob reader of the same name.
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
    // Gives four runs per benchmark: 65536 and 524288 bytes, each at level -1 and 1.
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
