// Writes the seed corpora: well-formed messages of every kind the readers handle into the first folder given, and
// streams in the message_framing target's input format (reads of a 2-byte size, a byte of time in tenths of a second,
// then the bytes) into the second.
#include "talvex/MessageBuilding/BuildingFunctions.h"
#include "talvex/testing/PingResultWriter.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

using namespace CorvaneNerith::Talvex;
using Testing::PingLayout;

namespace {

using Bytes = std::vector<std::byte>;

// Reads of at most `readSize` bytes of `stream`; `pause` tenths of a second before the first of them.
void addReads(Bytes& input, const Bytes& stream, std::size_t readSize, std::uint8_t pause)
{
    // Each read costs three header bytes plus its data. The size field has 16 bits, so `readSize`
    // must not exceed 65535. An empty stream adds nothing, not even the pause.
    for (std::size_t offset = 0; offset < stream.size(); offset += readSize) {
        const std::size_t size = std::min(readSize, stream.size() - offset);
        // Low byte first: a read of 700 bytes (0x02BC) is written as 0xBC, 0x02.
        input.push_back(std::byte {static_cast<std::uint8_t>(size)});
        input.push_back(std::byte {static_cast<std::uint8_t>(size >> 8)});
        input.push_back(std::byte {offset == 0 ? pause : std::uint8_t {0}});
        input.insert(input.end(), stream.begin() + offset, stream.begin() + offset + size);
    }
}

Bytes ping(PingLayout layout, std::uint16_t beams, std::uint16_t rangeLines, bool fourBit = false)
{
    return Testing::writePingResult(layout, Testing::makePingContent(layout, beams, rangeLines, fourBit));
}

// The folder must already exist, because opening a file does not create it; a failed open leaves
// the stream in a failed state, which is returned as false. An existing file of the same name is
// replaced.
bool write(const std::string& folder, const std::string& name, const std::vector<std::byte>& bytes)
{
    std::ofstream out(folder + "/" + name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// `ok &=` still evaluates its right-hand side after a failure, so one file that cannot be written
// does not keep the others from being written.
bool writeParsingSeeds(const std::string& folder)
{
    bool ok = true;
    OperationParameters parameters;
    ok &= write(folder, "fire-default", MessageBuilding::buildFireMessage(parameters, 12345, true));
    parameters.gainAssist = parameters.lowPowerMode = parameters.fullBeams = true;
    parameters.gainBoost = false;
    ok &= write(folder, "fire-all-flags", MessageBuilding::buildFireMessage(parameters, 12345, false));
    ok &= write(folder, "network-config-request", MessageBuilding::buildNetworkConfigRequest(12345));
    ok &= write(folder, "network-config-change",
        MessageBuilding::buildNetworkConfigChange(12345, true, 0xC0A8010A, 0xFFFFFF00));

    const struct
    {
        const char* name;
        PingLayout layout;
        bool fourBit;
        std::uint16_t headerVersion;
    } pings[] = {
        {"ping-v1-8bit", PingLayout::Version1, false, 1},
        {"ping-v1-4bit", PingLayout::Version1, true, 1},
        {"ping-v1-version7", PingLayout::Version1, false, 7},
        {"ping-v2-8bit", PingLayout::Version2, false, 2},
        {"ping-v2-4bit", PingLayout::Version2, true, 2},
        {"full-fire-8bit", PingLayout::FullFire, false, 1},
        {"full-fire-4bit", PingLayout::FullFire, true, 1},
    };
    for (const auto& ping : pings) {
        auto content = Testing::makePingContent(ping.layout, 8, 16, ping.fourBit);
        // Replaces the version that makePingContent derived from the layout, which is how
        // "ping-v1-version7" gets a header version of 7 over a version 1 body.
        content.headerVersion = ping.headerVersion;
        ok &= write(folder, ping.name, Testing::writePingResult(ping.layout, content));
    }
    return ok;
}

bool writeFramingSeeds(const std::string& folder)
{
    const Bytes v1 = ping(PingLayout::Version1, 16, 20);
    const Bytes v2 = ping(PingLayout::Version2, 40, 30, true);
    // 202 fixed bytes, 600 of bearings and 120000 of samples make 120802 bytes, beyond what a
    // 2-byte read size can express.
    const Bytes large = ping(PingLayout::Version2, 300, 400); // more than one read
    const Bytes config = MessageBuilding::buildNetworkConfigChange(12345, false, 0xC0A8010A, 0xFFFFFF00);
    bool ok = true;

    Bytes input;
    Bytes stream = v1;
    stream.insert(stream.end(), config.begin(), config.end());
    stream.insert(stream.end(), v2.begin(), v2.end());
    // v1 is 122 + 32 + 320 = 474 bytes long, so the first read of 700 ends inside a later message
    // and the framer has to cut and join.
    addReads(input, stream, 700, 0);
    addReads(input, large, 60000, 1);
    ok &= write(folder, "pings-and-configuration", input);

    input.clear();
    // The last 100 bytes never come. The next message follows 1.5 seconds later, past the
    // one-second stale limit that the message_framing target sets.
    addReads(input, Bytes(v1.begin(), v1.end() - 100), 4096, 0);
    addReads(input, v2, 4096, 15);
    ok &= write(folder, "truncated-then-next-after-stale-limit", input);

    input.clear();
    // Three full reads of a message that needs 120802 bytes, then two seconds of silence before an
    // intact message.
    addReads(input, Bytes(large.begin(), large.begin() + 90000), 30000, 0);
    addReads(input, v1, 300, 20);
    ok &= write(folder, "large-truncated-then-next", input);

    input.clear();
    Bytes spoilt = v1;
    // Offset 10 holds the payload size. For the 474 bytes of v1 it becomes 458 + 2,000,000, so the
    // header announces far more than follows.
    Testing::putU32(spoilt, 10, static_cast<std::uint32_t>(spoilt.size() - 16 + 2'000'000));
    addReads(input, spoilt, 4096, 0);
    addReads(input, Bytes {std::byte {0xFF}, std::byte {0}, std::byte {'g'}}, 4096, 0);
    addReads(input, v2, 4096, 12);
    ok &= write(folder, "spoilt-length-garbage-then-next", input);
    return ok;
}

} // namespace

// Both corpora are attempted even if the first fails. Exits with 2 for a wrong number of arguments
// and 1 when a seed could not be written.
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <message_parsing corpus folder> <message_framing corpus folder>\n", argv[0]);
        return 2;
    }
    bool ok = writeParsingSeeds(argv[1]);
    ok &= writeFramingSeeds(argv[2]);
    return ok ? 0 : 1;
}
