#pragma once

#include "talvex/LittleEndian.h"
#include "talvex/WireLayout.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace CorvaneNerith::Talvex {

// Cuts the main channel's byte stream into whole messages. Reads land directly in the framer's buffer (`prepare`
// the room, `commit` what arrived); `next` hands out one message at a time, copied once into the caller's vector.
//
// Framing trusts the header's payload size, up to a bound: a stream that does not start with the magic, or whose
// header announces more than the bound, is garbage, and everything received so far is dropped; framing starts
// again with the next bytes that arrive.
//
// The cost is linear in the bytes received: the bytes of a framed message are never moved, and once a message's
// header has arrived the buffer is arranged so that the whole message fits behind it, so the unframed rest of the
// buffer moves at most once per message.
class MessageFramer
{
public:
    // Far above the largest ping result a sonar sends (a few megabytes). A larger size can only come from a
    // corrupt header, and waiting for that many bytes would hold the stream and the memory for nothing.
    static constexpr std::uint32_t MaxPayloadSize = 32u << 20;
    // Room offered to a read while the length of the next message is not known yet: enough for a burst of small
    // messages. Once a header has arrived, reads are offered exactly the rest of its message, so that they end on
    // message boundaries and what is left behind after framing (which must move to the front) stays small.
    static constexpr std::size_t HeaderReadSize = 64u << 10;

    struct Region
    {
        std::byte* data;
        std::size_t size;
    };

    // Room for the next read. Valid until the next call of any other member.
    Region prepare()
    {
        const std::uint64_t length = pendingLength();
        const std::size_t buffered = getBufferedSize();
        if (length > buffered) {
            const auto rest = static_cast<std::size_t>(length - buffered);
            reserveTail(rest);
            return Region {buffer.get() + end, rest};
        }
        reserveTail(HeaderReadSize);
        return Region {buffer.get() + end, HeaderReadSize};
    }

    // Takes in `received` bytes written at the start of the last prepared region.
    void commit(std::size_t received) { end += std::min(received, capacity - end); }

    // Convenience for callers that already hold the bytes: copies them in as reads would.
    void append(const std::byte* data, std::size_t size)
    {
        while (size > 0) {
            const Region region = prepare();
            const std::size_t chunk = std::min(size, region.size);
            std::memcpy(region.data, data, chunk);
            commit(chunk);
            data += chunk;
            size -= chunk;
        }
    }

    // Cuts out the first whole message into `message` (its previous content is replaced, its capacity reused).
    // False when more bytes are needed first; garbage found at the front is dropped on the way.
    bool next(std::vector<std::byte>& message)
    {
        const std::size_t buffered = getBufferedSize();
        if (buffered < WireLayout::Header::Size) {
            return false;
        }
        const std::uint64_t length = pendingLength();
        if (length == 0) {
            discardAll();
            return false;
        }
        if (buffered < length) {
            return false;
        }
        const std::byte* front = buffer.get() + begin;
        message.assign(front, front + length);
        begin += static_cast<std::size_t>(length);
        if (begin == end) {
            begin = end = 0;
            // Give back what a rare, very large message made the buffer grow to.
            if (capacity > ShrinkAbove) {
                buffer.reset();
                capacity = 0;
            }
        }
        return true;
    }

    std::size_t getBufferedSize() const { return end - begin; }
    // Bytes dropped as garbage since the framer was made.
    std::uint64_t getDiscardedSize() const { return discarded; }

private:
    static constexpr std::size_t InitialCapacity = 4 * HeaderReadSize;
    static constexpr std::size_t ShrinkAbove = 16u << 20;

    // Length of the message at the front once its header has arrived: 0 when that header is garbage, and also
    // when fewer than 16 bytes are buffered.
    std::uint64_t pendingLength() const
    {
        if (getBufferedSize() < WireLayout::Header::Size) {
            return 0;
        }
        const std::byte* front = buffer.get() + begin;
        if (LittleEndian::readU16(front + WireLayout::Header::MagicOffset) != WireLayout::Magic) {
            return 0;
        }
        const std::uint32_t payloadSize = LittleEndian::readU32(front + WireLayout::Header::PayloadSize);
        if (payloadSize > MaxPayloadSize) {
            return 0;
        }
        return WireLayout::Header::Size + std::uint64_t {payloadSize};
    }

    void discardAll()
    {
        discarded += getBufferedSize();
        begin = end = 0;
    }

    void reserveTail(std::size_t wanted)
    {
        if (capacity - end >= wanted) {
            return;
        }
        const std::size_t buffered = getBufferedSize();
        if (begin > 0 && buffered + wanted <= capacity) {
            std::memmove(buffer.get(), buffer.get() + begin, buffered);
            begin = 0;
            end = buffered;
            return;
        }
        const std::size_t newCapacity = std::max({capacity * 2, buffered + wanted, InitialCapacity});
        std::unique_ptr<std::byte[]> grown(new std::byte[newCapacity]);
        if (buffered > 0) {
            std::memcpy(grown.get(), buffer.get() + begin, buffered);
        }
        buffer = std::move(grown);
        capacity = newCapacity;
        begin = 0;
        end = buffered;
    }

    std::unique_ptr<std::byte[]> buffer;
    std::size_t capacity = 0;
    std::size_t begin = 0; // first byte not yet framed
    std::size_t end = 0; // one past the last byte received
    std::uint64_t discarded = 0;
};

} // namespace CorvaneNerith::Talvex
