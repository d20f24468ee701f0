// Feeds an arbitrary byte stream to the main channel's framer in arbitrary reads at arbitrary times. The input is a
// series of reads, each a 2-byte little-endian size (at least 1), a byte of time passing before it (in tenths of a
// second, so that stalled messages go stale; 255 also stands for the channel firing again, which marks the waiting
// message stale) and then that many stream bytes. Whatever the stream, every message
// handed out must be one whose length can belong to its type, every byte received must be handed out, dropped or
// still waiting, and the framer must always offer room for the next read.
#include "talvex/LittleEndian.h"
#include "talvex/MessageFramer.h"
#include "talvex/MessageParsing/PingResultExtent.h"
#include "talvex/WireLayout.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace CorvaneNerith::Talvex;

namespace {

void require(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

void checkMessage(const std::vector<std::byte>& message)
{
    using namespace LittleEndian;
    require(message.size() >= WireLayout::Header::Size);
    require(readU16(message.data() + WireLayout::Header::MagicOffset) == WireLayout::Magic);
    const std::uint32_t payloadSize = readU32(message.data() + WireLayout::Header::PayloadSize);
    require(payloadSize <= MessageFramer::MaxPayloadSize);
    require(message.size() == WireLayout::Header::Size + std::size_t {payloadSize});
    switch (MessageType {readU16(message.data() + WireLayout::Header::MessageType)}) {
    case MessageType::NetworkConfig:
        require(message.size() == WireLayout::NetworkConfig::Size);
        break;
    case MessageType::Fire:
        require(message.size() == WireLayout::Fire::Size);
        break;
    case MessageType::PingResult: {
        const auto& layout
            = MessageParsing::pingLayoutForVersion(readU16(message.data() + WireLayout::Header::MessageVersion));
        require(message.size() >= layout.fixedSize);
        require(MessageParsing::readPingResultExtent(message.data(), layout).getContentEnd() == message.size());
        break;
    }
    default:
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    MessageFramer framer;
    framer.setStaleLimit(std::chrono::seconds(1));
    MessageFramer::Clock::time_point now {};
    std::uint64_t received = 0;
    std::uint64_t delivered = 0;
    std::size_t position = 0;
    while (position + 3 <= size) {
        std::size_t readSize = std::max<std::size_t>(1, data[position] | data[position + 1] << 8);
        now += std::chrono::milliseconds(100) * data[position + 2];
        if (data[position + 2] == 255) {
            framer.markStale();
        }
        position += 3;
        readSize = std::min(readSize, size - position);
        while (readSize > 0) {
            const MessageFramer::Region region = framer.prepare();
            require(region.size > 0);
            const std::size_t chunk = std::min(readSize, region.size);
            std::memcpy(region.data, data + position, chunk);
            framer.commit(chunk, now);
            position += chunk;
            readSize -= chunk;
            received += chunk;
            while (const std::vector<std::byte>* message = framer.next()) {
                checkMessage(*message);
                delivered += message->size();
            }
            require(received == delivered + framer.getDiscardedSize() + framer.getBufferedSize());
        }
    }
    return 0;
}
