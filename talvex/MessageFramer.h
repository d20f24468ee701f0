#pragma once

#include "talvex/LittleEndian.h"
#include "talvex/MessageParsing/PingResultExtent.h"
#include "talvex/TalvexTypes.h"
#include "talvex/WireLayout.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace CorvaneNerith::Talvex {

// Cuts the main channel's byte stream into whole messages. Reads land directly in the framer's memory (`prepare` the
// room, `commit` what arrived); `next` hands out one whole message at a time, by reference to the framer's own vector.
//
// A message larger than what arrived with its header is read straight into the vector that hands it out: once its
// header has arrived, the bytes that came with it are moved there and later reads are offered the rest of the
// message (and a header's length beyond, see Stalls), so its bulk is never copied. Smaller messages are copied once
// out of the read buffer. The read buffer is placed so that a message starting a read is copied with the destination
// never 1 to 31 bytes ahead of the source modulo 4 KB, where the C library's copy is many times slower on some
// processors.
//
// Framing errors. A stream that does not start with the magic is garbage, and so is a header whose length cannot
// belong to its type: a network-configuration message or a fire message of another size than the wire fixes, a ping
// result whose length is not where its own fixed part says its bearings and image end, or any message announcing more
// than MaxPayloadSize. Everything received so far is then dropped and framing starts again with the next bytes that
// arrive.
//
// Stalls. A message whose header arrived but whose bytes stop coming (truncated by the sonar, or a length spoilt on
// the way) would otherwise take the next messages' bytes as its own. Once it has waited longer than the stale limit
// (the channel sets its re-fire interval), a plausible header among the bytes that arrive after that, inside what the
// message still lacked, ends it: what came before that header is dropped and framing goes on from it.
class MessageFramer
{
public:
    using Clock = std::chrono::steady_clock;

    // Far above the largest ping result a sonar sends (a few megabytes). A larger size can only come from a
    // corrupt header, and waiting for that many bytes would hold the stream and the memory for nothing.
    static constexpr std::uint32_t MaxPayloadSize = 32u << 20;
    // Room offered to a read while the length of the next message is not known yet: enough for a burst of small
    // messages.
    static constexpr std::size_t HeaderReadSize = 64u << 10;

    struct Region
    {
        std::byte* data;
        std::size_t size;
    };

    // How long a message may wait for its bytes before a newer header ends it.
    void setStaleLimit(Clock::duration limit) { staleLimit = limit; }

    // Counts the message waiting for its bytes, if any, as stale from now on, whatever its age: the channel calls it
    // when it fires again because no answer came whole, so that the answer to that fire message, which must arrive
    // after it, ends a truncated one even when its own bytes came a little after the first fire message.
    void markStale()
    {
        if (getBufferedSize() > 0) {
            markedStale = true;
        }
    }

    // Room for the next read. Valid until the next call of any other member.
    Region prepare()
    {
        releaseLargeMessage();
        if (isReadingBody()) {
            return Region {body.data() + bodyReceived, body.size() - bodyReceived};
        }
        reserveTail(HeaderReadSize);
        return Region {buffer.get() + end, HeaderReadSize};
    }

    // Takes in `received` bytes written at the start of the last prepared region, arrived at `now`.
    void commit(std::size_t received, Clock::time_point now = Clock::now())
    {
        if (received == 0) {
            return;
        }
        if (getBufferedSize() == 0) {
            startWaiting(now);
        }
        lastArrival = now;
        if (isReadingBody()) {
            const std::size_t from = bodyReceived;
            bodyReceived += std::min(received, body.size() - bodyReceived);
            resyncIfStale(body.data(), from, bodyReceived, now);
            if (isReadingBody() && bodyReceived >= bodyLength && !candidatePending) {
                finishBody(now);
            }
        } else {
            const std::size_t from = end;
            end += std::min(received, capacity - end);
            resyncIfStale(buffer.get(), from, end, now);
        }
    }

    // Convenience for callers that already hold the bytes: copies them in as reads would.
    void append(const std::byte* data, std::size_t size, Clock::time_point now = Clock::now())
    {
        while (size > 0) {
            const Region region = prepare();
            const std::size_t chunk = std::min(size, region.size);
            std::memcpy(region.data, data, chunk);
            commit(chunk, now);
            data += chunk;
            size -= chunk;
            // Take the front message in as the channel does after each read, so that the next read goes where it
            // would.
            if (!receivingBody && !frontReady) {
                frontReady = frameFront();
            }
        }
    }

    // The next whole message, header first, or null when more bytes are needed first; garbage found at the front is
    // dropped on the way. The message stays valid, and unchanged, until the next call of any member.
    const std::vector<std::byte>* next()
    {
        releaseLargeMessage();
        if (receivingBody) {
            if (!bodyComplete) {
                return nullptr;
            }
            receivingBody = false;
            bodyComplete = false;
            handedOutBody = true;
            return &body;
        }
        if (!frontReady) {
            frontReady = frameFront();
        }
        if (!frontReady) {
            return nullptr;
        }
        frontReady = false;
        const std::byte* front = buffer.get() + begin;
        whole.assign(front, front + frontLength);
        begin += frontLength;
        stopScanning();
        if (begin == end) {
            begin = end = 0;
        } else {
            startWaiting(lastArrival); // the rest came with the last read
        }
        return &whole;
    }

    // Bytes received and not yet handed out.
    std::size_t getBufferedSize() const { return (receivingBody ? bodyReceived : 0) + (end - begin); }
    // Bytes dropped as garbage since the framer was made.
    std::uint64_t getDiscardedSize() const { return discarded; }

private:
    static constexpr std::size_t InitialCapacity = 4 * HeaderReadSize;
    static constexpr std::size_t KeepLargeMessageUpTo = 16u << 20;
    static constexpr std::size_t Lookahead = WireLayout::Header::Size;
    static constexpr std::uintptr_t PageSize = 4096;
    // glibc's copy slows down on some processors when the destination lies this many bytes or fewer ahead of the
    // source, modulo the page size.
    static constexpr std::uintptr_t SlowCopyDistance = 31;

    // Reads go into the body vector until its message is whole (and the bytes behind it have been looked at).
    bool isReadingBody() const { return receivingBody && !bodyComplete; }

    enum class Length
    {
        Garbage,
        NeedMore,
        Known,
    };

    // The length of a message with this header, when it can be told; `available` bytes of the message are at hand.
    static Length readLength(const std::byte* header, std::size_t available, std::uint64_t& length)
    {
        using namespace LittleEndian;
        if (readU16(header + WireLayout::Header::MagicOffset) != WireLayout::Magic) {
            return Length::Garbage;
        }
        const std::uint32_t payloadSize = readU32(header + WireLayout::Header::PayloadSize);
        if (payloadSize > MaxPayloadSize) {
            return Length::Garbage;
        }
        length = WireLayout::Header::Size + std::uint64_t {payloadSize};
        switch (MessageType {readU16(header + WireLayout::Header::MessageType)}) {
        case MessageType::NetworkConfig:
            return length == WireLayout::NetworkConfig::Size ? Length::Known : Length::Garbage;
        case MessageType::Fire:
            return length == WireLayout::Fire::Size ? Length::Known : Length::Garbage;
        case MessageType::PingResult: {
            const auto& layout
                = MessageParsing::pingLayoutForVersion(readU16(header + WireLayout::Header::MessageVersion));
            if (length < layout.fixedSize) {
                return Length::Garbage;
            }
            if (available < layout.fixedSize) {
                return Length::NeedMore;
            }
            const auto extent = MessageParsing::readPingResultExtent(header, layout);
            return extent.getContentEnd() == length ? Length::Known : Length::Garbage;
        }
        default:
            return Length::Known;
        }
    }

    // A header a sonar could have sent: the magic, a type the channel receives, and a length that can belong to it.
    static bool isPlausibleHeader(const std::byte* header)
    {
        const auto type = MessageType {LittleEndian::readU16(header + WireLayout::Header::MessageType)};
        if (type != MessageType::PingResult && type != MessageType::NetworkConfig && type != MessageType::Type128) {
            return false;
        }
        std::uint64_t length;
        return readLength(header, WireLayout::Header::Size, length) != Length::Garbage;
    }

    // Looks at the front of the read buffer. True when a whole message is there (its length in frontLength); moves a
    // message larger than what arrived into `body` to be read there; drops garbage.
    bool frameFront()
    {
        const std::size_t buffered = end - begin;
        if (buffered < WireLayout::Header::Size || candidatePending) {
            return false;
        }
        const std::byte* front = buffer.get() + begin;
        std::uint64_t length = 0;
        switch (readLength(front, buffered, length)) {
        case Length::Garbage:
            discardAll();
            return false;
        case Length::NeedMore:
            return false;
        case Length::Known:
            break;
        }
        if (length <= buffered) {
            frontLength = static_cast<std::size_t>(length);
            return true;
        }
        // The bytes that came with the header move to the message's own vector, and the rest is read there. Reads
        // may run a header's length past the message's end, so that a stalled message sees a newer header whole.
        bodyLength = static_cast<std::size_t>(length);
        body.resize(bodyLength + Lookahead); // messages of one size follow one another: then this writes 16 bytes
        std::memcpy(body.data(), front, buffered);
        bodyReceived = buffered;
        receivingBody = true;
        bodyComplete = false;
        begin = end = 0;
        stopScanning();
        return false;
    }

    // The body message is whole: what came behind it goes to the read buffer, and the vector takes the message's size.
    void finishBody(Clock::time_point now)
    {
        const std::size_t behind = bodyReceived - bodyLength;
        if (behind > 0) {
            reserveTail(behind);
            std::memcpy(buffer.get() + end, body.data() + bodyLength, behind);
            end += behind;
            startWaiting(now);
        }
        body.resize(bodyLength);
        bodyReceived = bodyLength;
        bodyComplete = true;
        stopScanning();
    }

    // A very large message's memory goes back once the next read or message is asked for.
    void releaseLargeMessage()
    {
        if (handedOutBody && body.capacity() > KeepLargeMessageUpTo) {
            std::vector<std::byte>().swap(body);
        }
        handedOutBody = false;
    }

    // Bytes [from, to) of `bytes` have just arrived for the front message. Once that message has waited longer than
    // the stale limit, a plausible header among the bytes that arrived since, inside what the message was still
    // waiting for, ends it: the message was truncated and that header is the sonar's next message. A header whose
    // first bytes are there but not all sixteen holds the front message back until the rest has arrived.
    void resyncIfStale(const std::byte* bytes, std::size_t from, std::size_t to, Clock::time_point now)
    {
        candidatePending = false;
        if (!markedStale && now - pendingSince <= staleLimit) {
            return;
        }
        const std::size_t frontStart = receivingBody ? 0 : begin;
        // Where the front message ends, as far as its header had arrived before these bytes.
        std::size_t frontEnd = SIZE_MAX;
        if (receivingBody) {
            frontEnd = bodyLength;
        } else if (from - begin >= WireLayout::Header::Size) {
            const std::byte* front = bytes + begin;
            if (LittleEndian::readU16(front + WireLayout::Header::MagicOffset) != WireLayout::Magic) {
                return; // garbage, dropped by framing
            }
            const std::uint64_t length = WireLayout::Header::Size
                + std::uint64_t {LittleEndian::readU32(front + WireLayout::Header::PayloadSize)};
            frontEnd = static_cast<std::size_t>(std::min<std::uint64_t>(begin + length, SIZE_MAX));
        }
        if (!scanFrom) {
            scanFrom = std::max(from, frontStart + 1);
        }
        constexpr std::byte MagicLow {WireLayout::Magic & 0xFF};
        constexpr std::byte MagicHigh {WireLayout::Magic >> 8};
        const std::size_t last = std::min(to, frontEnd); // a header from there on follows a whole front message
        std::size_t position = *scanFrom;
        bool found = false;
        for (; position < last; ++position) {
            if (bytes[position] != MagicLow) {
                continue;
            }
            if (position + WireLayout::Header::Size > to) {
                if (position + 1 >= to || bytes[position + 1] == MagicHigh) {
                    candidatePending = true;
                    break;
                }
                continue;
            }
            if (isPlausibleHeader(bytes + position)) {
                found = true;
                break;
            }
        }
        scanFrom = position;
        if (!found) {
            return;
        }
        discarded += position - frontStart;
        stopScanning();
        startWaiting(now);
        if (receivingBody) {
            // What arrived from the newer header on goes back to the read buffer, to be framed from there.
            const std::size_t rest = to - position;
            receivingBody = false;
            begin = end = 0;
            reserveTail(rest);
            std::memcpy(buffer.get() + end, bytes + position, rest);
            end += rest;
        } else {
            begin = position;
        }
    }

    void startWaiting(Clock::time_point now)
    {
        pendingSince = now;
        markedStale = false;
    }

    void stopScanning()
    {
        scanFrom.reset();
        candidatePending = false;
    }

    void discardAll()
    {
        discarded += end - begin;
        begin = end = 0;
        stopScanning();
    }

    // Where in the read buffer a message should start so that copying it out runs with the destination outside the
    // slow distance from the source: at the same offset within a page as the body vector, or 32 bytes before it when
    // that would put the small-message vector just ahead.
    std::size_t placement() const
    {
        const auto base = reinterpret_cast<std::uintptr_t>(buffer.get());
        std::uintptr_t offset = (reinterpret_cast<std::uintptr_t>(body.data()) - base) % PageSize;
        const std::uintptr_t wholeDistance
            = (reinterpret_cast<std::uintptr_t>(whole.data()) - base - offset) % PageSize;
        if (wholeDistance >= 1 && wholeDistance <= SlowCopyDistance) {
            offset = (offset + PageSize - (SlowCopyDistance + 1)) % PageSize;
        }
        return static_cast<std::size_t>(offset);
    }

    void reserveTail(std::size_t wanted)
    {
        if (!buffer) {
            buffer.reset(new std::byte[InitialCapacity]);
            capacity = InitialCapacity;
        }
        const std::size_t buffered = end - begin;
        if (buffered == 0) {
            // Nothing waits: start the next read where its first message copies out quickly.
            begin = end = placement();
        }
        if (capacity - end >= wanted) {
            return;
        }
        const std::size_t start = placement();
        if (start + buffered + wanted <= capacity) {
            std::memmove(buffer.get() + start, buffer.get() + begin, buffered);
        } else {
            const std::size_t newCapacity = std::max(capacity * 2, start + buffered + wanted);
            std::unique_ptr<std::byte[]> grown(new std::byte[newCapacity]);
            std::memcpy(grown.get() + start, buffer.get() + begin, buffered);
            buffer = std::move(grown);
            capacity = newCapacity;
        }
        if (scanFrom) {
            *scanFrom = *scanFrom - begin + start;
        }
        begin = start;
        end = start + buffered;
    }

    // The read buffer: [begin, end) received and not yet framed.
    std::unique_ptr<std::byte[]> buffer;
    std::size_t capacity = 0;
    std::size_t begin = 0;
    std::size_t end = 0;

    // A message being read into its own vector, and the one that hands out messages cut from the read buffer.
    std::vector<std::byte> body;
    std::size_t bodyLength = 0;
    std::size_t bodyReceived = 0; // with up to Lookahead bytes behind the message
    bool receivingBody = false; // until the message is handed out
    bool bodyComplete = false;
    bool handedOutBody = false;
    std::vector<std::byte> whole;
    bool frontReady = false; // a whole message waits at the front of the read buffer
    std::size_t frontLength = 0; // its length

    Clock::duration staleLimit = std::chrono::seconds(1);
    Clock::time_point pendingSince; // when the front message began to wait for bytes
    bool markedStale = false; // the front message counts as stale, whatever its age
    Clock::time_point lastArrival;
    std::optional<std::size_t> scanFrom; // where the look for a newer header goes on
    bool candidatePending = false; // a newer header has begun to arrive
    std::uint64_t discarded = 0;
};

} // namespace CorvaneNerith::Talvex
