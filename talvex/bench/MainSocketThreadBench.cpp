// The main channel's costs against their baselines in the same program:
// - framing and dispatch of 256 KB ping results against copying the same bytes once (goal: at most 3x), and 256
//   messages against 64 (goal: at most 4.5x, i.e. linear). The baseline copies between buffers at the same offset
//   within a 4 KB page, memcpy's fast case: on some processors glibc's memcpy runs many times slower when the
//   destination lies 1 to 31 bytes ahead of the source modulo 4 KB, and framing must never copy in that window;
// - ping results per second through the channel from the simulated sonar over loopback against a plain blocking
//   socket loop exchanging the same messages (goal: at least 0.8x);
// - processor time of a connected channel with no traffic (goal: at most 1 % of one core).
#include "talvex/MainSocketThread.h"
#include "talvex/MessageBuilding/BuildingFunctions.h"
#include "talvex/MessageFramer.h"
#include "talvex/Signal.h"
#include "talvex/testing/PingResultWriter.h"
#include "talvex/testing/SimulatedSonar.h"

#include <arpa/inet.h>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <emmintrin.h>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace CorvaneNerith::Talvex;
using Testing::SimulatedSonar;

namespace {

using Bytes = std::vector<std::byte>;
using Clock = std::chrono::steady_clock;

constexpr std::size_t ChunkSize = 64 * 1024;
constexpr std::uint16_t StreamBeams = 512;
constexpr std::uint16_t StreamRangeLines = 512; // 256 KB of samples per ping result

// One version-2 ping result of 256 KB as a sonar sends it. The stream of `count` messages repeats it, read from the
// same place each time, so that the cost measured is the framing's own and not that of streaming a stream larger
// than the processor's caches from memory (which would grow faster than the number of messages on both sides).
Bytes makeMessage()
{
    return Testing::writePingResult(Testing::PingLayout::Version2,
        Testing::makePingContent(Testing::PingLayout::Version2, StreamBeams, StreamRangeLines));
}

void noOpSubscriber(const Bytes& message)
{
    benchmark::DoNotOptimize(message.data());
}

// Stands in for the kernel's copy of received bytes into the read buffer. A plain loop of 16-byte moves rather than
// memcpy: the kernel's copy does not go through the C library, so the C library's slow path for some alignments
// must not count against the framer here.
void copyAsAReadWould(std::byte* destination, const std::byte* source, std::size_t size)
{
    std::size_t i = 0;
    for (; i + 64 <= size; i += 64) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i + 32));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i + 48));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + i), a);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + i + 16), b);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + i + 32), c);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + i + 48), d);
        asm volatile("" ::: "memory"); // keeps the compiler from turning the loop back into a memcpy call
    }
    for (; i < size; ++i) {
        destination[i] = source[i];
    }
}

// Storage at a chosen offset within a 4 KB page.
class PagePlacedBuffer
{
public:
    PagePlacedBuffer(std::size_t size, std::size_t offsetInPage)
        : storage(static_cast<std::byte*>(std::aligned_alloc(4096, (size + offsetInPage + 4095) / 4096 * 4096)))
        , data(storage.get() + offsetInPage)
    {
    }

    std::byte* get() const { return data; }

private:
    struct Free
    {
        void operator()(std::byte* bytes) const { std::free(bytes); }
    };
    std::unique_ptr<std::byte, Free> storage;
    std::byte* data;
};

// What the channel's thread does with received bytes: take them into the framer as a read would (at most
// `readSize` bytes at a time, never more than the framer offers), cut out every whole message and hand it to the
// notification of its type.
template <typename Signals>
void frameAndDispatch(const Bytes& message, std::size_t count, std::size_t readSize, Signals& signals)
{
    MessageFramer framer;
    const std::size_t streamSize = count * message.size();
    std::size_t offset = 0;
    while (offset < streamSize) {
        const MessageFramer::Region region = framer.prepare();
        const std::size_t size = std::min({readSize, region.size, streamSize - offset});
        for (std::size_t copied = 0; copied < size;) {
            const std::size_t at = (offset + copied) % message.size();
            const std::size_t piece = std::min(size - copied, message.size() - at);
            copyAsAReadWould(region.data + copied, message.data() + at, piece);
            copied += piece;
        }
        framer.commit(size);
        offset += size;
        while (const Bytes* received = framer.next()) {
            const auto type = LittleEndian::readU16(received->data() + WireLayout::Header::MessageType);
            const auto version = LittleEndian::readU16(received->data() + WireLayout::Header::MessageVersion);
            if (type == 35) {
                (version == 2 ? signals.v2 : signals.v1)(*received);
            } else if (type == 85) {
                signals.networkConfig(*received);
            }
        }
    }
}

struct Signals
{
    CorvaneNerith::Signal<const Bytes&> v1;
    CorvaneNerith::Signal<const Bytes&> v2;
    CorvaneNerith::Signal<const Bytes&> networkConfig;
};

void frame(benchmark::State& state, std::size_t readSize)
{
    const Bytes message = makeMessage();
    const auto count = static_cast<std::size_t>(state.range(0));
    Signals signals;
    const auto first = signals.v1.connect(noOpSubscriber);
    const auto second = signals.v2.connect(noOpSubscriber);
    for (auto _ : state) {
        frameAndDispatch(message, count, readSize, signals);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * count * message.size()));
}

// The least any framing must do: copy each message's bytes once out of the stream, here with source and destination
// at the same offset within a page.
void copyOnce(benchmark::State& state)
{
    const Bytes message = makeMessage();
    const auto count = static_cast<std::size_t>(state.range(0));
    const PagePlacedBuffer source(message.size(), 64);
    const PagePlacedBuffer copy(message.size(), 64);
    std::memcpy(source.get(), message.data(), message.size());
    for (auto _ : state) {
        for (std::size_t i = 0; i < count; ++i) {
            std::memcpy(copy.get(), source.get(), message.size());
            benchmark::DoNotOptimize(copy.get());
            benchmark::ClobberMemory();
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * count * message.size()));
}

void BM_FrameAndDispatchChunked(benchmark::State& state)
{
    frame(state, ChunkSize);
}
BENCHMARK(BM_FrameAndDispatchChunked)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond);

void BM_FrameAndDispatchChunked_Baseline(benchmark::State& state)
{
    copyOnce(state);
}
BENCHMARK(BM_FrameAndDispatchChunked_Baseline)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond);

// All bytes available at once: every read takes whatever room the framer offers.
void BM_FrameAndDispatchBurst(benchmark::State& state)
{
    frame(state, SIZE_MAX);
}
BENCHMARK(BM_FrameAndDispatchBurst)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond);

void BM_FrameAndDispatchBurst_Baseline(benchmark::State& state)
{
    copyOnce(state);
}
BENCHMARK(BM_FrameAndDispatchBurst_Baseline)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond);

// Counts ping results delivered by a channel and lets the benchmark wait for a number of them.
class ResultCounter
{
public:
    void add()
    {
        const auto count = ++received;
        if (count >= target.load()) {
            std::lock_guard<std::mutex> lock(mutex);
            reached.notify_all();
        }
    }

    void waitFor(std::uint64_t count)
    {
        target = count;
        std::unique_lock<std::mutex> lock(mutex);
        if (!reached.wait_for(lock, std::chrono::seconds(30), [&] { return received.load() >= count; })) {
            throw std::runtime_error("the channel stopped delivering ping results");
        }
    }

    std::uint64_t get() const { return received.load(); }

private:
    std::atomic<std::uint64_t> received {0};
    std::atomic<std::uint64_t> target {UINT64_MAX};
    std::mutex mutex;
    std::condition_variable reached;
};

constexpr int PingsPerIteration = 50;

SimulatedSonar::Identity benchmarkSonar()
{
    SimulatedSonar::Identity identity;
    identity.address = "127.0.0.1";
    return identity;
}

void BM_PingResultsThroughChannel(benchmark::State& state)
{
    SimulatedSonar sonar(benchmarkSonar());
    sonar.setPingResultVersion(2);
    sonar.setImageSize(static_cast<std::uint16_t>(state.range(0)), static_cast<std::uint16_t>(state.range(1)));
    DeviceInfo device;
    device.ip = sonar.getIdentity().address;
    device.serialNumber = sonar.getIdentity().serialNumber;
    OperationParameters parameters;

    MainSocketThread channel(device, &parameters);
    ResultCounter counter;
    const auto subscription = channel.newSimplePingResultV2.connect([&](const Bytes& message) {
        benchmark::DoNotOptimize(message.data());
        counter.add();
    });
    channel.ping();
    counter.waitFor(5); // warm up
    for (auto _ : state) {
        const auto start = Clock::now();
        counter.waitFor(counter.get() + PingsPerIteration);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    channel.setPingOnReceive(false);
    subscription.disconnect();
    state.SetItemsProcessed(state.iterations() * PingsPerIteration);
}
BENCHMARK(BM_PingResultsThroughChannel)->Args({64, 50})->Args({512, 512})->UseManualTime();

// A plain loop on a blocking socket: send the fire message, read the header, read the payload, again.
void BM_PingResultsThroughChannel_Baseline(benchmark::State& state)
{
    SimulatedSonar sonar(benchmarkSonar());
    sonar.setPingResultVersion(2);
    sonar.setImageSize(static_cast<std::uint16_t>(state.range(0)), static_cast<std::uint16_t>(state.range(1)));
    const Bytes fire = MessageBuilding::buildFireMessage(OperationParameters(), sonar.getIdentity().serialNumber, true);

    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(SimulatedSonar::Port);
    ::inet_pton(AF_INET, sonar.getIdentity().address.c_str(), &address.sin_addr);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        state.SkipWithError("cannot connect to the simulated sonar");
        ::close(fd);
        return;
    }
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);

    const auto readExactly = [fd](std::byte* data, std::size_t size) {
        while (size > 0) {
            const ssize_t got = ::recv(fd, data, size, 0);
            if (got <= 0) {
                throw std::runtime_error("the simulated sonar closed the connection");
            }
            data += got;
            size -= static_cast<std::size_t>(got);
        }
    };
    Bytes message;
    const auto exchange = [&] {
        if (::send(fd, fire.data(), fire.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(fire.size())) {
            throw std::runtime_error("cannot send the fire message");
        }
        message.resize(16);
        readExactly(message.data(), 16);
        const std::size_t payloadSize = LittleEndian::readU32(message.data() + WireLayout::Header::PayloadSize);
        message.resize(16 + payloadSize);
        readExactly(message.data() + 16, payloadSize);
        benchmark::DoNotOptimize(message.data());
    };
    for (int i = 0; i < 5; ++i) {
        exchange(); // warm up
    }
    for (auto _ : state) {
        const auto start = Clock::now();
        for (int i = 0; i < PingsPerIteration; ++i) {
            exchange();
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    ::close(fd);
    state.SetItemsProcessed(state.iterations() * PingsPerIteration);
}
BENCHMARK(BM_PingResultsThroughChannel_Baseline)->Args({64, 50})->Args({512, 512})->UseManualTime();

std::chrono::microseconds processorTime()
{
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return std::chrono::seconds(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + std::chrono::microseconds(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

// Processor time of the whole program over 5 s, as a percentage of one core: with a connected, idle channel, and
// (baseline) with only the simulated sonar waiting.
void measureIdle(benchmark::State& state, bool withChannel)
{
    SimulatedSonar sonar(benchmarkSonar());
    DeviceInfo device;
    device.ip = sonar.getIdentity().address;
    OperationParameters parameters;
    std::unique_ptr<MainSocketThread> channel;
    if (withChannel) {
        channel = std::make_unique<MainSocketThread>(device, &parameters);
    }
    double percent = 0.0;
    for (auto _ : state) {
        const auto cpuBefore = processorTime();
        const auto start = Clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(5));
        const std::chrono::duration<double> wall = Clock::now() - start;
        const std::chrono::duration<double> cpu = processorTime() - cpuBefore;
        state.SetIterationTime(wall.count());
        percent = 100.0 * cpu.count() / wall.count();
    }
    state.counters["cpu_percent_of_core"] = percent;
}

void BM_IdleConnectedChannel(benchmark::State& state)
{
    measureIdle(state, true);
}
BENCHMARK(BM_IdleConnectedChannel)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_IdleConnectedChannel_Baseline(benchmark::State& state)
{
    measureIdle(state, false);
}
BENCHMARK(BM_IdleConnectedChannel_Baseline)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
