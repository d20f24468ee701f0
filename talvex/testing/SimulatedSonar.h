#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A sonar of our own for tests and benchmarks: it speaks the main-channel protocol over loopback TCP, written from
// the wire description with its own offsets (it never calls the library's parsers or builders), so that a wrong
// layout in the library shows up as a failing test instead of agreeing with itself.
namespace CorvaneNerith::Talvex::Testing {

// One simulated sonar, listening on port 52100 of a given loopback address (127.0.0.1, 127.0.0.2 ... so that
// several can run at once). It serves one channel at a time: a new connection replaces the one before. Every fire
// message is answered with a ping result, network-configuration requests and changes with a reply, and everything
// received is recorded. On demand it misbehaves the way real links and devices do.
//
// Once told to, it also broadcasts its 142-byte status datagram to UDP port 52102 at a fixed interval: to the
// loopback broadcast address 127.255.255.255 by default, which every listener bound to 0.0.0.0:52102 with address
// reuse hears, as on a real network (should the system refuse that broadcast, it falls back to 127.0.0.1, which
// only one such listener hears), or to a given address. What the datagrams report (status word, availability,
// temperatures, pressure, even the address) can be changed at any time, and the broadcasts can fall silent.
//
// Thread safety: every member may be called from any thread; the sonar serves its connection on a thread of its
// own. Sends requested by the test are carried out on that thread, in order with the sonar's own answers.
class SimulatedSonar
{
public:
    static constexpr std::uint16_t Port = 52100;
    static constexpr std::uint16_t StatusPort = 52102;
    static constexpr const char* LoopbackBroadcast = "127.255.255.255";
    static constexpr int Forever = -1;

    // Who the sonar is: its ping results and replies carry these, and so will its status broadcasts.
    struct Identity
    {
        std::string address = "127.0.0.1";
        std::string subnetMask = "255.0.0.0";
        std::uint32_t serialNumber = 12345;
        std::uint16_t modelNumber = 1032; // a dual-frequency model
        std::uint16_t firmwareVersion = 1234;
        double primaryFrequency = 750000.0; // hertz, reported for frequency byte 1
        double secondaryFrequency = 1200000.0; // hertz, reported for any other frequency byte
    };

    enum class Listening
    {
        Accept,
        // Accepts nothing and drops every connection attempt unanswered (the attempt is neither accepted nor refused,
        // as with a sonar that has hung or a cable that was pulled).
        DropConnectionAttempts,
        // Nothing listens on the port: connection attempts are refused at once.
        RefuseConnections,
    };

    // How the next answers to fire messages go wrong.
    enum class Misbehaviour
    {
        None,
        GarbageBeforeMessage, // a few bytes without the magic, then the ping result, in one write
        SplitMessage, // the ping result in many small writes with short pauses between them
        HugePayloadHeader, // a header announcing a payload of nearly 4 GiB, then the ping result, in one write
        SpoiltLength, // the ping result with a header announcing 2,000,000 bytes more than it holds
        TruncatedMessage, // the ping result without its last third, which never comes
        Silence, // no answer at all (network-configuration replies are withheld as well)
        CloseConnection, // closes the connection in an orderly way instead of answering
        ResetConnection, // resets the connection instead of answering
    };

    // What the status datagrams report besides the identity (serial number, model, firmware).
    struct StatusContent
    {
        // Bits 0-2 master status (1 = paused), 3-5 pause reason, 14-15 temperature status, 16 transmit failure,
        // 30 pressure sensor fitted, 31 AHRS fitted.
        std::uint32_t statusWord = 0;
        std::uint32_t availability = 0; // 0: available for a connection
        double internalTemperature = 40.0; // degrees Celsius
        double waterTemperature = 15.0; // degrees Celsius
        double pressure = 1.0; // bar
        std::string reportedAddress; // empty: the address the sonar listens on
        std::string reportedMask; // empty: the identity's mask
    };

    // A fire message as this sonar reads it.
    struct FireRequest
    {
        std::uint8_t frequency = 0;
        std::uint8_t pingRate = 0;
        std::uint8_t bandwidth = 0;
        std::uint8_t gamma = 0;
        std::uint8_t flags = 0;
        double range = 0.0;
        double gain = 0.0;
        std::uint32_t gainBoost = 0;
    };

    // Address and mask carry the first octet of the dotted text in their most significant byte.
    struct NetworkSettings
    {
        std::uint32_t address = 0;
        std::uint32_t mask = 0;
        bool dhcp = false;
    };

    struct ReceivedMessage
    {
        std::uint16_t type = 0;
        std::uint16_t version = 0;
        std::uint16_t destinationId = 0;
        std::vector<std::byte> bytes; // the whole message, header first

        // The fields of a fire message (meaningful when `type` is 21).
        FireRequest getFireRequest() const;
        // The fields of a network-configuration message (meaningful when `type` is 85).
        NetworkSettings getNetworkSettings() const;
    };

    // Starts listening at once. Throws std::runtime_error when the address cannot be bound; a port still held by
    // another program is waited for up to `bindPatience`.
    SimulatedSonar();
    explicit SimulatedSonar(Identity identity, Listening listening = Listening::Accept,
        std::chrono::milliseconds bindPatience = std::chrono::seconds(10));
    ~SimulatedSonar();

    SimulatedSonar(const SimulatedSonar&) = delete;
    SimulatedSonar& operator=(const SimulatedSonar&) = delete;

    const Identity& getIdentity() const;

    // What the samples of a ping result show.
    enum class PingPattern
    {
        Ramp, // getSample: easy to check, sample by sample
        Scene, // something like a sonar scene: a sloping seabed, a post, a school of fish drifting across the fan
    };

    // What fire messages are answered with. A header version of 2 gives the version-2 layout, any other the
    // version-1 layout carrying that version number. Defaults: version 1, 64 beams x 50 range lines, 8-bit samples,
    // the ramp.
    void setPingResultVersion(std::uint16_t headerVersion);
    void setImageSize(std::uint16_t beams, std::uint16_t rangeLines);
    // 8 or 4 bits a sample; 4-bit samples travel two to a byte (the first in the low nibble), keeping the high four
    // bits of each 8-bit sample.
    void setSampleSize(std::uint8_t bits);
    void setPingPattern(PingPattern pattern);
    // With pacing on, the sonar answers fire messages no faster than the ping rate each asks for (code 0 10 Hz,
    // 1 15 Hz, 2 40 Hz, 3 5 Hz, 4 2 Hz, any other code 2 Hz), as a device does: an answer goes out one period after
    // the previous one at the earliest. Off by default: every fire message is answered at once.
    void setPacing(bool enabled);
    // The time between answers that pacing keeps for a ping-rate code.
    static std::chrono::milliseconds getPingPeriod(std::uint8_t pingRateCode);
    // Applies to the next `answers` answers to fire messages (or to all, Forever), then the sonar behaves again.
    void setMisbehaviour(Misbehaviour misbehaviour, int answers = Forever);
    // How SplitMessage cuts a ping result. Default: 10 pieces, 1 ms apart.
    void setSplitting(std::size_t pieces, std::chrono::milliseconds pause);

    // The ping result the sonar sends as its answer number `pingNumber` (counting from 0), with its current image
    // size, sample size and pattern; range and gain as a fire message would have asked for them.
    std::vector<std::byte> makePingResult(
        std::uint32_t pingNumber, std::uint16_t headerVersion, double range = 10.0, double gain = 50.0) const;
    // A message of any type: the header (source id = low 16 bits of the serial number) and a zero payload.
    std::vector<std::byte> makeMessage(std::uint16_t type, std::uint16_t version, std::uint32_t payloadSize) const;
    // The 8-bit sample of the ramp at beam `beam` of range line `rangeLine` in ping result `pingNumber`; samples are
    // stored range line after range line, beam 0 first.
    static std::uint8_t getSample(std::uint32_t pingNumber, std::size_t beam, std::size_t rangeLine);

    // A sonar that stops reading (hung, or overwhelmed) leaves what the channel sends in the socket buffers until
    // they are full. On by default.
    void setReading(bool reading);

    // Sends bytes to the connected channel, returning once they are written (false when no channel is connected
    // or the connection failed). `sendInPieces` cuts them into `pieces` writes with `pause` between them.
    bool send(const std::vector<std::byte>& bytes);
    bool sendInPieces(const std::vector<std::byte>& bytes, std::size_t pieces, std::chrono::milliseconds pause);
    // Ends the connected channel: orderly (end of stream) or by a reset. Returns once done.
    void closeConnection();
    void resetConnection();
    // Changes how connection attempts are met from now on; a connected channel stays. Returns once done.
    void setListening(Listening listening);

    // Status broadcasts: one datagram at once and then one every `interval`, to `destination` port 52102, until
    // stopped (once stopBroadcasting returns, no more are sent). `silenceBroadcasts` withholds them for a while and
    // then goes on at the same interval.
    void startBroadcasting(std::chrono::milliseconds interval = std::chrono::seconds(1),
        const std::string& destination = LoopbackBroadcast);
    void stopBroadcasting();
    void silenceBroadcasts(std::chrono::milliseconds duration);
    // Takes effect with the next datagram.
    void setStatus(const StatusContent& status);
    StatusContent getStatus() const;
    // The datagram the sonar would broadcast now.
    std::vector<std::byte> makeStatusDatagram() const;
    // Sends any bytes as one datagram to the broadcast destination (the loopback broadcast address when broadcasts
    // were never started). False when the send failed.
    bool sendStatusDatagram(const std::vector<std::byte>& datagram);
    // Status datagrams sent so far, by the broadcasts and by sendStatusDatagram.
    std::size_t getStatusDatagramCount() const;
    bool waitForStatusDatagrams(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;

    // Waits until at least `count` channels have connected since the sonar started.
    bool waitForConnections(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
    // Waits until no channel is connected (the channel closed its end, or the sonar closed it).
    bool waitForDisconnection(std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
    std::size_t getConnectionCount() const;
    bool isConnected() const;

    // Everything received, oldest first, or only the messages of one type.
    std::vector<ReceivedMessage> getReceivedMessages(std::optional<std::uint16_t> type = std::nullopt) const;
    // Waits until at least `count` messages (of `type`, when given) have been received.
    bool waitForMessages(std::size_t count, std::optional<std::uint16_t> type = std::nullopt,
        std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
    void clearReceivedMessages();

    // Ping results sent as answers so far (the number the next answer gets).
    std::uint32_t getAnswerCount() const;
    // The network configuration the sonar holds: from the identity at first, then as the last change set it.
    NetworkSettings getNetworkSettings() const;

private:
    class SimulatedSonarPrivate;
    std::unique_ptr<SimulatedSonarPrivate> d;
};

} // namespace CorvaneNerith::Talvex::Testing
