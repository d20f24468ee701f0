#pragma once

#include "talvex/Observer.h"
#include "talvex/Signal.h"
#include "talvex/SonarRecords.h"
#include "talvex/TalvexExport.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace CorvaneNerith::Talvex {

// The TCP connection to one sonar's port 52100 and the thread that serves it. Constructing it connects; its thread
// then cuts the received byte stream into messages, hands each to the notification of its type, answers every ping
// result with the next fire message (while pingOnReceive is on) and sends what other threads queue. Destroying it
// closes the connection; a channel is never reconnected.
//
// Notifications run on the channel's thread and hand over the bytes of exactly one whole message, header first,
// valid only during the call. A subscriber that throws loses its message and nothing else. Subscribers must not
// destroy the channel that calls them.
//
// Framing (MessageFramer) drops everything received when the stream does not start with the magic or a header's
// length cannot belong to its type (a network-configuration message of another size than 28 bytes, a ping result
// whose length is not where its fixed part says it ends), and starts again with the next bytes. A message still
// waiting for its bytes after the re-fire interval (see setPingOnReceive) is ended by a newer header arriving, so a
// truncated ping result neither stalls imaging nor comes out spliced with the next one.
//
// The thread sleeps while there is nothing to read or send, so an idle connection costs no processor time.
class CN_TALVEX_EXPORT MainSocketThread : public Observer
{
public:
    // Hands out the operation parameters for the next fire message. Called on the channel's thread (after each
    // ping result) and on the thread of whoever calls `ping`; it must not wait for a lock that is held while the
    // channel is being destroyed.
    using ParametersSource = std::function<OperationParameters()>;

    Signal<const std::vector<std::byte>&> newType128Message;
    Signal<const std::vector<std::byte>&> newSimplePingResult; // version-1 layout: any header version but 2
    Signal<const std::vector<std::byte>&> newSimplePingResultV2;
    Signal<const std::vector<std::byte>&> newNetworkConfigMessage;

    // Connects to the device's `ip` on port 52100 and reads `*parameters` for every fire message; both records
    // must outlive the channel, and the parameters must not change while a fire message is being built (use the
    // other constructor when another thread writes them). Returns as soon as the connection is made. Throws
    // ConnectionError as soon as the attempt fails (a refusal, an address that does not parse), or when no
    // connection is made within 2.1 s (a connection attempt still running then is abandoned); in either case only
    // after the channel's thread has ended.
    MainSocketThread(const DeviceInfo& device, const OperationParameters* parameters);
    // The same, with the parameters read through `parameters`, which may copy them under the owner's lock.
    MainSocketThread(const DeviceInfo& device, ParametersSource parameters);

    // Stops the thread and waits for it; the thread closes the socket (lingering up to 3 s for unsent bytes).
    // Messages still queued are dropped.
    ~MainSocketThread() override;

    // The notifications are subscribed to by address: the channel stays where it was made.
    MainSocketThread(const MainSocketThread&) = delete;
    MainSocketThread& operator=(const MainSocketThread&) = delete;

    // Whether a fire message follows every ping result. On by default. While it is on and a fire message has gone
    // out, a ping result that never comes (lost to garbage on the line, or dropped by the sonar) is answered by
    // one more fire message after max(1 s, 5 ping periods), and again after each such interval, so that imaging
    // never stops silently.
    void setPingOnReceive(bool enabled);
    bool pingOnReceiveIsEnabled() const;

    // Queues one fire message built from the current parameters.
    void ping();
    // Queues a network-configuration change. Address and mask carry the first octet of the dotted text in their
    // most significant byte; `dhcp` is 1 or 0. Note the order: flag, address, mask.
    void updateNetworkConfig(std::uint32_t dhcp, std::uint32_t address, std::uint32_t mask);
    // Queues a request for the sonar's network configuration; its reply arrives through newNetworkConfigMessage.
    void requestNetworkConfig();

    // Queues bytes to be sent as one unit, never interleaved with anything else queued. Any thread may call it;
    // it never waits for a send in progress. Bytes queued once the channel has stopped are dropped.
    void appendToWriteBuffer(const std::byte* data, std::size_t size);
    void appendToWriteBuffer(const std::vector<std::byte>& message);

    // True while the thread serves the connection; false once it has ended for any reason: destruction, a socket
    // failure, or the sonar closing or resetting the connection.
    bool isRunning() const;

private:
    class MainSocketThreadPrivate;
    std::unique_ptr<MainSocketThreadPrivate> d;
};

} // namespace CorvaneNerith::Talvex
