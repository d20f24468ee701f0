/*
 * Plays a sonar on a TCP listener and a UDP status socket, so that client code can run against it
 * without a device. Once constructed, one thread in serve() does the socket work: it polls the
 * stop event, the wake event, the listener and the single client, with a timeout taken from the
 * next broadcast and the next paced answer. Setters change state under a mutex and the thread
 * copies it before use; socket actions are queued as commands that report back through a future.
 * Received bytes pass from handleInbox to handleMessage, which records each message before it is
 * answered.
 */
#include "talvex/testing/SimulatedSonar.h"

#include "talvex/testing/PingResultWriter.h"
#include "talvex/testing/SonarScene.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <future>
#include <linux/filter.h>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdexcept>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace CorvaneNerith::Talvex::Testing {

namespace {

// The wire layout as this sonar knows it, independently of the library's constants.
constexpr std::uint16_t Magic = 0x2E91;
constexpr std::size_t HeaderSize = 16;
constexpr std::uint16_t FireType = 21;
constexpr std::uint16_t PingResultType = 35;
constexpr std::uint16_t NetworkConfigType = 85;
// Address, mask and DHCP flag, four bytes each.
constexpr std::uint32_t NetworkConfigPayload = 12;
// Commands a sonar accepts are small; a larger announced size means the stream is garbage.
constexpr std::uint32_t LargestCommandPayload = 1u << 20;
// The last field, the pressure, is a double at 134 and so ends exactly at 142.
constexpr std::size_t StatusDatagramSize = 142;

std::uint32_t parseDottedQuad(const std::string& text)
{
    in_addr address {};
    if (inet_pton(AF_INET, text.c_str(), &address) != 1) {
        throw std::invalid_argument("Not a dotted IPv4 address: " + text);
    }
    return ntohl(address.s_addr);
}

// The error number is a parameter so that a caller can save errno before further calls overwrite
// it, as listen() does.
std::string describeError(const std::string& what, int error)
{
    return what + ": " + std::strerror(error);
}

// Owns one descriptor and closes it on destruction; -1 means none. Declaring the moves removes the
// copies, so no two objects close the same number.
class FileDescriptor
{
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd)
        : fd(fd)
    {
    }
    ~FileDescriptor() { reset(); }
    FileDescriptor(FileDescriptor&& other) noexcept
        : fd(std::exchange(other.fd, -1))
    {
    }
    FileDescriptor& operator=(FileDescriptor&& other) noexcept
    {
        // Without this check a self-move would close the descriptor and lose it.
        if (this != &other) {
            reset();
            fd = std::exchange(other.fd, -1);
        }
        return *this;
    }

    int get() const { return fd; }
    bool isOpen() const { return fd >= 0; }
    void reset()
    {
        if (fd >= 0) {
            ::close(fd);
            // Forgetting the number makes a second reset harmless; the system may already have
            // given it to another file.
            fd = -1;
        }
    }

private:
    int fd = -1;
};

} // namespace

// Offsets count from the start of the message, so the payload begins at 16. The last field ends at
// byte 57; getBytes and getF64 throw std::out_of_range for anything shorter.
SimulatedSonar::FireRequest SimulatedSonar::ReceivedMessage::getFireRequest() const
{
    FireRequest fire;
    fire.frequency = static_cast<std::uint8_t>(getBytes(bytes, 16, 1));
    fire.pingRate = static_cast<std::uint8_t>(getBytes(bytes, 17, 1));
    fire.bandwidth = static_cast<std::uint8_t>(getBytes(bytes, 18, 1));
    fire.gamma = static_cast<std::uint8_t>(getBytes(bytes, 19, 1));
    fire.flags = static_cast<std::uint8_t>(getBytes(bytes, 20, 1));
    fire.range = getF64(bytes, 21);
    fire.gain = getF64(bytes, 29);
    fire.gainBoost = static_cast<std::uint32_t>(getBytes(bytes, 53, 4));
    return fire;
}

// Needs 28 bytes: the header and three 4-byte fields. Any non-zero last field counts as DHCP
// switched on.
SimulatedSonar::NetworkSettings SimulatedSonar::ReceivedMessage::getNetworkSettings() const
{
    NetworkSettings settings;
    settings.address = static_cast<std::uint32_t>(getBytes(bytes, 16, 4));
    settings.mask = static_cast<std::uint32_t>(getBytes(bytes, 20, 4));
    settings.dhcp = getBytes(bytes, 24, 4) != 0;
    return settings;
}

// Holds three kinds of state: the identity, constant and readable without a lock; members guarded
// by `mutex`, shared with callers; and members that belong to the sonar's thread alone. Code on
// that thread copies guarded values out and releases the lock before it sends or waits, because
// the functions it calls take the same non-recursive mutex.
class SimulatedSonar::SimulatedSonarPrivate
{
public:
    SimulatedSonarPrivate(Identity identity, Listening listening, std::chrono::milliseconds bindPatience)
        : identity(std::move(identity))
        , mode(listening)
    {
        // Reads the member through `this`, since the parameter of the same name has been moved
        // from.
        settings.address = parseDottedQuad(this->identity.address);
        settings.mask = parseDottedQuad(this->identity.subnetMask);
        wakeFd = FileDescriptor(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
        stopFd = FileDescriptor(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
        if (!wakeFd.isOpen() || !stopFd.isOpen()) {
            throw std::runtime_error(describeError("Simulated sonar cannot create its event descriptors", errno));
        }
        // Fixed from here on: a network configuration message later changes `settings`, but not
        // the address the sonar listens on.
        listenerAddress = settings.address;
        // Runs on the caller's thread, so a failure to bind is thrown from the constructor. The
        // thread starts last, when everything serve() reads is in place.
        listen(bindPatience);
        thread = std::thread([this] { serve(); });
    }

    ~SimulatedSonarPrivate()
    {
        // Set before the signal, so that whichever poll the event wakes finds the flag raised. The
        // join must finish before the members that the thread uses are destroyed.
        stopping = true;
        signal(stopFd);
        thread.join();
    }

    using Clock = std::chrono::steady_clock;

    // Guarded by `mutex`.
    struct Broadcasting
    {
        bool enabled = false;
        std::chrono::milliseconds interval {1000};
        std::string destination = LoopbackBroadcast;
        Clock::time_point next; // of the next datagram
    };

    // Guarded by `mutex`.
    struct Answering
    {
        // 2 selects the version 2 layout; any other number goes into the header of a version 1
        // layout.
        std::uint16_t headerVersion = 1;
        std::uint16_t beams = 64;
        std::uint16_t rangeLines = 50;
        Misbehaviour misbehaviour = Misbehaviour::None;
        // Fire messages still to be misanswered. It is counted down only while positive, so a
        // negative number keeps the misbehaviour until it is set again.
        int misbehaviourAnswers = 0;
        std::size_t splitPieces = 10;
        std::chrono::milliseconds splitPause {1};
        std::uint8_t sampleBits = 8;
        PingPattern pattern = PingPattern::Ramp;
        bool pacing = false;
    };

    // A fire message whose answer waits for its turn (pacing).
    struct DueAnswer
    {
        ReceivedMessage fire;
        // The settings as they were when the message arrived; later setter calls do not alter an
        // answer already queued.
        Answering answering;
        Clock::time_point due;
    };

    // A caller's request to the sonar's thread. Which fields matter depends on `kind`. `done`
    // receives the result from runCommands, or false from serve() if the thread stops first.
    struct Command
    {
        enum class Kind
        {
            Send,
            Close,
            Reset,
            Listen,
            SendStatus,
            Nothing, // done once the sonar's thread has finished what it was doing
        };
        Kind kind = Kind::Send;
        Listening listening = Listening::Accept;
        std::vector<std::byte> bytes;
        std::size_t pieces = 1;
        std::chrono::milliseconds pause {0};
        std::promise<bool> done;
    };

    // Makes poll return, so that serve() looks again at `reading` and at the time of the next
    // broadcast.
    void wake() { signal(wakeFd); }

    // The future is taken before the command is moved away, and the command is queued before the
    // signal, so the woken thread finds it. Waiting for the future on the sonar's own thread would
    // never end.
    std::future<bool> submit(Command command)
    {
        auto done = command.done.get_future();
        {
            std::lock_guard<std::mutex> lock(mutex);
            commands.push_back(std::move(command));
        }
        signal(wakeFd);
        return done;
    }

    // Needs no lock: it reads only the constant identity and the caller's copy of the settings.
    // The frequency is always the primary one here; answerFire overwrites it with the one asked
    // for.
    std::vector<std::byte> makePingResult(
        std::uint32_t pingNumber, std::uint16_t headerVersion, double range, double gain, const Answering& format) const
    {
        const std::uint16_t beams = format.beams;
        const std::uint16_t rangeLines = format.rangeLines;
        PingResultContent content;
        content.headerVersion = headerVersion;
        content.sourceId = static_cast<std::uint16_t>(identity.serialNumber);
        content.modelNumber = identity.modelNumber;
        content.range = range;
        content.gain = gain;
        content.frequency = identity.primaryFrequency;
        content.sampleSize = format.sampleBits == 4 ? 4 : 8;
        content.beams = beams;
        content.rangeLines = rangeLines;
        content.bearings.resize(beams);
        for (std::size_t beam = 0; beam < beams; ++beam) {
            // Spreads the beams evenly from -6500 to 6500: five beams get -6500, -3250, 0, 3250
            // and 6500. The sum is unsigned and wraps, and the narrowing brings the sign back. A
            // single beam gets -6500, which avoids dividing by zero.
            content.bearings[beam] = static_cast<std::int16_t>(-6500 + (beams > 1 ? 13000 * beam / (beams - 1) : 0));
        }
        if (format.pattern == PingPattern::Scene) {
            content.image = makeSonarScene(beams, rangeLines, pingNumber);
        } else {
            // Each range line is a run of consecutive values starting where getSample says: one copy per line.
            std::vector<std::uint8_t> runs(256 + beams);
            // A run starts at 255 at the latest and is `beams` long, so 256 + beams entries cover
            // every start. The values themselves wrap after 255.
            for (std::size_t i = 0; i < runs.size(); ++i) {
                runs[i] = static_cast<std::uint8_t>(i);
            }
            content.image.resize(std::size_t {beams} * rangeLines);
            for (std::size_t line = 0; line < rangeLines; ++line) {
                std::memcpy(content.image.data() + line * beams, runs.data() + getSample(pingNumber, 0, line), beams);
            }
        }
        if (content.sampleSize == 4) {
            // Two samples a byte, the first in the low nibble; each keeps its high four bits.
            std::vector<std::uint8_t> packed((content.image.size() + 1) / 2);
            for (std::size_t i = 0; i < content.image.size(); ++i) {
                // Samples 0xAB and 0xCD become the byte 0xCA. With an odd number of samples the
                // last high nibble stays 0.
                packed[i / 2] |= i % 2 == 0 ? content.image[i] >> 4 : content.image[i] & 0xF0;
            }
            content.image = std::move(packed);
        }
        return writePingResult(headerVersion == 2 ? PingLayout::Version2 : PingLayout::Version1, content);
    }

    // The payload and the destination id at offset 4 are left zero for the caller to fill in.
    std::vector<std::byte> makeMessage(std::uint16_t type, std::uint16_t version, std::uint32_t payloadSize) const
    {
        std::vector<std::byte> message(HeaderSize + payloadSize);
        putU16(message, 0, Magic);
        // The header has room for the low 16 bits of the serial number only; the status datagram
        // carries all 32.
        putU16(message, 2, static_cast<std::uint16_t>(identity.serialNumber));
        putU16(message, 6, type);
        putU16(message, 8, version);
        putU32(message, 10, payloadSize);
        putU16(message, 14, identity.modelNumber);
        return message;
    }

    // The predicate runs with `mutex` held, so it reads the guarded members directly and must not
    // call anything that locks again. On a timeout the result is what the predicate says at that
    // moment.
    template <typename Predicate> bool waitFor(std::chrono::milliseconds timeout, Predicate predicate) const
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, timeout, predicate);
    }

    // The status datagram with the current content, written from the wire description: magic at 0, serial number
    // at 16, model at 22, status word at 24, firmware at 44, address and mask at 52 and 56 (first octet first),
    // availability at 60, internal temperature at 70, water temperature at 110 and pressure at 134.
    std::vector<std::byte> makeStatusDatagram() const
    {
        StatusContent content;
        {
            std::lock_guard<std::mutex> lock(mutex);
            content = status;
        }
        // An empty reported address falls back to the identity, not to what a network
        // configuration message has set. The mask does the same.
        const std::uint32_t address
            = parseDottedQuad(content.reportedAddress.empty() ? identity.address : content.reportedAddress);
        const std::uint32_t mask
            = parseDottedQuad(content.reportedMask.empty() ? identity.subnetMask : content.reportedMask);
        std::vector<std::byte> datagram(StatusDatagramSize);
        putU16(datagram, 0, Magic);
        putU32(datagram, 16, identity.serialNumber);
        putU16(datagram, 22, identity.modelNumber);
        putU32(datagram, 24, content.statusWord);
        putU16(datagram, 44, identity.firmwareVersion);
        for (int octet = 0; octet < 4; ++octet) {
            // Highest octet first, unlike the little-endian fields around it: the mask 0xFFFFFF00
            // is written as 255, 255, 255, 0.
            datagram[52 + octet] = static_cast<std::byte>(address >> (24 - 8 * octet));
            datagram[56 + octet] = static_cast<std::byte>(mask >> (24 - 8 * octet));
        }
        putU32(datagram, 60, content.availability);
        putF64(datagram, 70, content.internalTemperature);
        putF64(datagram, 110, content.waterTemperature);
        putF64(datagram, 134, content.pressure);
        return datagram;
    }

    const Identity identity;

    mutable std::mutex mutex;
    // Notified when a message arrives, a channel opens or closes, or a status datagram is sent. A
    // change of `answerCount` alone wakes nobody.
    mutable std::condition_variable changed;
    // Guarded by `mutex`.
    Answering answering;
    NetworkSettings settings;
    std::vector<ReceivedMessage> received;
    std::size_t connectionCount = 0;
    // Mirrors whether `client` is open, for callers who may not touch that member themselves.
    bool connected = false;
    bool reading = true;
    // Doubles as the number of the next ping. Fire messages met with silence or a closed
    // connection do not count.
    std::uint32_t answerCount = 0;
    std::deque<Command> commands;
    StatusContent status;
    Broadcasting broadcasting;
    std::size_t statusCount = 0;

private:
    // An eventfd adds up its writes, so several signals before a drain wake the thread once. A
    // write can fail on a full counter, but the event is readable then anyway.
    static void signal(const FileDescriptor& event)
    {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(event.get(), &one, sizeof one);
    }

    // One read sets the counter back to zero, so poll stops reporting the event. The descriptor is
    // non-blocking, so an event already at zero does not hold the thread.
    static void drain(const FileDescriptor& event)
    {
        std::uint64_t count;
        [[maybe_unused]] const auto read = ::read(event.get(), &count, sizeof count);
    }

    void listen(std::chrono::milliseconds bindPatience)
    {
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons(Port);
        address.sin_addr.s_addr = htonl(listenerAddress);
        // The old listener is closed first, or its own port would still be in use below. With
        // RefuseConnections nothing replaces it, and the system itself refuses connection
        // attempts.
        listener.reset();
        if (mode == Listening::RefuseConnections) {
            return;
        }

        // Only a port in use is worth waiting for; other errors are thrown at once. Even with no
        // patience at all, one attempt is made.
        const auto deadline = std::chrono::steady_clock::now() + bindPatience;
        for (;;) {
            // Never blocks in accept: a connection that poll announced may have gone again by then (its peer gave
            // up on a busy machine), and a blocking accept would hold the sonar's thread until the next one.
            listener = FileDescriptor(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
            if (!listener.isOpen()) {
                throw std::runtime_error(describeError("Simulated sonar cannot open a socket", errno));
            }
            // Lets the port be bound again while earlier connections on it are still in TIME_WAIT.
            const int on = 1;
            ::setsockopt(listener.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
            if (::bind(listener.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
                break;
            }
            // Saved at once, as the calls that follow may change errno.
            const int error = errno;
            if (error != EADDRINUSE || std::chrono::steady_clock::now() >= deadline) {
                throw std::runtime_error(describeError(
                    "Simulated sonar cannot listen on " + identity.address + ":" + std::to_string(Port), error));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }

        // Attached before ::listen, so there is no moment in which an attempt could get through.
        if (mode == Listening::DropConnectionAttempts) {
            dropEveryPacket(listener);
        }
        if (::listen(listener.get(), 16) != 0) {
            throw std::runtime_error(describeError("Simulated sonar cannot listen", errno));
        }
    }

    // A socket filter that lets nothing through: the listener's kernel drops every connection attempt unanswered, as
    // a hung sonar does, before the connection queue is looked at. Filling the queue instead left a moment in which an
    // attempt found room, and an attempt answered by a cookie while the queue was full looked connected to its caller.
    static void dropEveryPacket(const FileDescriptor& socket)
    {
        // A single instruction that returns 0, the number of bytes of the packet to keep; keeping
        // none drops it.
        sock_filter dropAll {BPF_RET | BPF_K, 0, 0, 0};
        const sock_fprog program {1, &dropAll};
        if (::setsockopt(socket.get(), SOL_SOCKET, SO_ATTACH_FILTER, &program, sizeof program) != 0) {
            throw std::runtime_error(describeError("Simulated sonar cannot drop connection attempts", errno));
        }
    }

    // One turn sends whatever is due, waits, then handles commands, a new connection and received
    // bytes in that order. All of it happens on this thread, so a long send delays everything
    // else.
    void serve()
    {
        std::vector<std::byte> chunk(64 * 1024);
        while (!stopping) {
            bool readClient;
            {
                std::lock_guard<std::mutex> lock(mutex);
                readClient = reading;
            }
            // poll skips negative descriptors, so -1 switches an entry off while the indexes below
            // stay the same. With reading off, received bytes pile up in the system's buffers and
            // a hang-up goes unnoticed until reading is turned on again.
            pollfd fds[4] = {
                {stopFd.get(), POLLIN, 0},
                {wakeFd.get(), POLLIN, 0},
                {mode == Listening::Accept ? listener.get() : -1, POLLIN, 0},
                {readClient ? client.get() : -1, POLLIN, 0},
            };
            // The two calls do more than compute a timeout: they first send the broadcast and the
            // paced answers that are due.
            if (::poll(fds, 4, combineWaits(broadcastIfDue(), answerIfDue())) < 0) {
                if (errno == EINTR) {
                    continue;
                }
                break;
            }
            if (stopping) {
                break;
            }
            if (fds[1].revents & POLLIN) {
                // Drained before the queue is emptied: a command added after runCommands has found
                // nothing raises a new signal. The other way round, that signal could be swallowed
                // and its caller left waiting.
                drain(wakeFd);
                runCommands();
            }
            if (fds[2].revents & POLLIN) {
                acceptChannel();
            }
            // A command may have closed the client since the poll. If acceptChannel has just
            // replaced it, `revents` still describes the old one, but the new socket is
            // non-blocking and recv merely reports EAGAIN, which is ignored.
            if (client.isOpen() && (fds[3].revents & (POLLIN | POLLHUP | POLLERR))) {
                const ssize_t size = ::recv(client.get(), chunk.data(), chunk.size(), 0);
                if (size > 0) {
                    inbox.insert(inbox.end(), chunk.begin(), chunk.begin() + size);
                    handleInbox();
                } else if (size == 0 || (errno != EAGAIN && errno != EINTR)) {
                    dropChannel();
                }
            }
        }
        // Whatever the test is still waiting for will not happen any more.
        std::lock_guard<std::mutex> lock(mutex);
        // A promise destroyed without a value would make the waiting caller's get() throw instead
        // of returning false.
        for (auto& command : commands) {
            command.done.set_value(false);
        }
        commands.clear();
    }

    // The shorter of two poll waits, -1 meaning for ever.
    static int combineWaits(int first, int second)
    {
        // -1 and 40 give 40, 30 and 40 give 30, and two times -1 stay -1. A plain minimum would
        // turn one missing deadline into an endless wait.
        if (first < 0) {
            return second;
        }
        return second < 0 ? first : std::min(first, second);
    }

    // Sends the paced answers that are due; returns how long poll may wait for the next one (-1: for ever).
    int answerIfDue()
    {
        while (!dueAnswers.empty()) {
            // Rounded up: with 0.4 ms left, rounding down would give a wait of 0 and the loop in
            // serve() would spin until the time came.
            const auto wait = std::chrono::ceil<std::chrono::milliseconds>(dueAnswers.front().due - Clock::now());
            if (wait.count() > 0) {
                return static_cast<int>(wait.count());
            }
            // Taken out of the queue before it is answered, because answering may drop the
            // channel, which clears `dueAnswers` and would destroy the entry in use.
            DueAnswer answer = std::move(dueAnswers.front());
            dueAnswers.pop_front();
            answerFire(answer.fire, answer.answering);
        }
        return -1;
    }

    void acceptChannel()
    {
        FileDescriptor accepted(::accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
        // The connection that poll announced can be gone by now; there is nothing to do then.
        if (!accepted.isOpen()) {
            return;
        }
        // Sends small writes straight away, so the pieces of a split message are not held back to
        // be merged.
        const int on = 1;
        ::setsockopt(accepted.get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        client = std::move(accepted); // a sonar serves one channel: the newest wins
        // Half a message from the old channel would otherwise be joined to the first bytes of the
        // new one, and answers queued for the old client would go to the new one.
        inbox.clear();
        dueAnswers.clear();
        {
            std::lock_guard<std::mutex> lock(mutex);
            ++connectionCount;
            connected = true;
        }
        changed.notify_all();
    }

    // Also called from deep within a send, so code that sends must check `client` again before
    // relying on it or on the inbox.
    void dropChannel()
    {
        client.reset();
        inbox.clear();
        dueAnswers.clear();
        {
            std::lock_guard<std::mutex> lock(mutex);
            connected = false;
        }
        changed.notify_all();
    }

    void runCommands()
    {
        for (;;) {
            Command command;
            {
                // Held only to take one command out. Running it needs the mutex free, since the
                // handlers lock it themselves.
                std::lock_guard<std::mutex> lock(mutex);
                if (commands.empty()) {
                    return;
                }
                command = std::move(commands.front());
                commands.pop_front();
            }
            bool result = false;
            switch (command.kind) {
            case Command::Kind::Send:
                result = sendInPieces(command.bytes, command.pieces, command.pause);
                break;
            case Command::Kind::Close:
                result = closeChannel(false);
                break;
            case Command::Kind::Reset:
                result = closeChannel(true);
                break;
            case Command::Kind::Listen:
                result = relisten(command.listening);
                break;
            case Command::Kind::SendStatus:
                result = sendStatus(command.bytes);
                break;
            case Command::Kind::Nothing:
                result = true;
                break;
            }
            // Set after the work is done, so a caller back from get() can count on the action
            // being finished.
            command.done.set_value(result);
        }
    }

    // Frames what the channel sent, with the sonar's own reading of the header.
    void handleInbox()
    {
        std::size_t position = 0;
        while (inbox.size() - position >= HeaderSize) {
            const std::vector<std::byte> header(inbox.begin() + position, inbox.begin() + position + HeaderSize);
            const auto payloadSize = static_cast<std::uint32_t>(getBytes(header, 10, 4));
            // There is no search for the next header: after a wrong magic or an oversized length
            // everything received so far is thrown away.
            if (getBytes(header, 0, 2) != Magic || payloadSize > LargestCommandPayload) {
                position = inbox.size();
                break;
            }
            // The rest of this message is still on its way; it stays in the inbox until the next
            // read.
            if (inbox.size() - position < HeaderSize + payloadSize) {
                break;
            }
            ReceivedMessage message;
            message.type = static_cast<std::uint16_t>(getBytes(header, 6, 2));
            message.version = static_cast<std::uint16_t>(getBytes(header, 8, 2));
            message.destinationId = static_cast<std::uint16_t>(getBytes(header, 4, 2));
            message.bytes.assign(inbox.begin() + position, inbox.begin() + position + HeaderSize + payloadSize);
            position += HeaderSize + payloadSize;
            handleMessage(message);
            if (!client.isOpen()) {
                return; // the answer ended the connection, and the inbox with it
            }
        }
        // Removes all handled messages in one go. Of 40 bytes that start with a 28-byte
        // configuration message, 12 remain, too few for a header, and wait for more.
        inbox.erase(inbox.begin(), inbox.begin() + position);
    }

    void handleMessage(const ReceivedMessage& message)
    {
        Answering now;
        {
            std::lock_guard<std::mutex> lock(mutex);
            // Recorded before any answer is sent, so a client that has seen the answer also finds
            // the message in the list.
            received.push_back(message);
            now = answering;
            // `now` was copied first, so the message that brings the count to zero is still
            // misanswered. With a count of 2, the second message resets the setting and the third
            // is answered properly.
            if (message.type == FireType && answering.misbehaviourAnswers > 0 && --answering.misbehaviourAnswers == 0) {
                answering.misbehaviour = Misbehaviour::None;
            }
        }
        changed.notify_all();

        if (message.type == FireType && now.pacing) {
            // A device pings at the rate it is asked for: the answer goes out one period after the previous one.
            const auto at = std::max(Clock::now(), nextAnswerAt);
            // With rate code 0 the period is 100 ms: two messages arriving together are answered
            // at 0 and 100 ms, and one arriving at 250 ms is answered at once. These times never
            // go backwards, which keeps the queue sorted.
            nextAnswerAt = at + getPingPeriod(message.getFireRequest().pingRate);
            dueAnswers.push_back(DueAnswer {message, now, at});
        } else if (message.type == FireType) {
            answerFire(message, now);
        } else if (message.type == NetworkConfigType && message.bytes.size() >= HeaderSize + NetworkConfigPayload
            && now.misbehaviour != Misbehaviour::Silence) {
            // Reached only with all 28 bytes present, which getNetworkSettings needs. Shorter
            // configuration messages are recorded but get no reply.
            answerNetworkConfig(message);
        }
    }

    void answerFire(const ReceivedMessage& fireMessage, const Answering& now)
    {
        // The cases that send no result come first, so they use up no ping number.
        switch (now.misbehaviour) {
        case Misbehaviour::Silence:
            return;
        case Misbehaviour::CloseConnection:
            closeChannel(false);
            return;
        case Misbehaviour::ResetConnection:
            closeChannel(true);
            return;
        default:
            break;
        }

        const FireRequest fire = fireMessage.getFireRequest();
        std::uint32_t pingNumber;
        {
            std::lock_guard<std::mutex> lock(mutex);
            pingNumber = answerCount++;
        }
        std::vector<std::byte> result = makePingResult(pingNumber, now.headerVersion, fire.range, fire.gain, now);
        // The bytes after the header up to the salinity echo the fire message's operation parameters.
        std::copy(fireMessage.bytes.begin() + 16, fireMessage.bytes.begin() + 45, result.begin() + 16);
        // Offset 61 holds the frequency in version 1 and 97 in version 2. Code 1 selects the
        // primary frequency, any other code the secondary one.
        putF64(result, now.headerVersion == 2 ? 97 : 61,
            fire.frequency == 1 ? identity.primaryFrequency : identity.secondaryFrequency);

        std::vector<std::byte> prefix;
        switch (now.misbehaviour) {
        case Misbehaviour::GarbageBeforeMessage:
            // The length is given because the text contains a zero byte, at which a plain C string
            // would end.
            for (const char c : std::string("\xFF\x00garbage", 9)) {
                prefix.push_back(static_cast<std::byte>(c));
            }
            break;
        case Misbehaviour::HugePayloadHeader:
            prefix = makeMessage(PingResultType, now.headerVersion, 0);
            // Adding the 16 header bytes to this size gives exactly 2^32, which is 0 in 32-bit
            // arithmetic. The intact result follows right behind this header.
            putU32(prefix, 10, 0xFFFFFFF0u);
            break;
        case Misbehaviour::SpoiltLength:
            // The default 64 x 50 image makes a message of 3450 bytes, whose header then announces
            // 2,003,434 payload bytes instead of 3434.
            putU32(result, 10, static_cast<std::uint32_t>(result.size() - HeaderSize + 2'000'000));
            break;
        case Misbehaviour::TruncatedMessage:
            // Drops the last third while the header keeps the full length: 2300 of 3450 bytes are
            // sent.
            result.resize(result.size() - result.size() / 3);
            break;
        case Misbehaviour::SplitMessage:
            sendInPieces(result, now.splitPieces, now.splitPause);
            return;
        default:
            break;
        }
        prefix.insert(prefix.end(), result.begin(), result.end());
        sendInPieces(prefix, 1, std::chrono::milliseconds(0));
    }

    void answerNetworkConfig(const ReceivedMessage& message)
    {
        const NetworkSettings asked = message.getNetworkSettings();
        // All three fields zero is a question and changes nothing; anything else is stored. Either
        // way the reply carries the settings now in force.
        const bool isRequest = asked.address == 0 && asked.mask == 0 && !asked.dhcp;
        NetworkSettings current;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (!isRequest) {
                settings = asked;
            }
            current = settings;
        }
        std::vector<std::byte> reply = makeMessage(NetworkConfigType, 0, NetworkConfigPayload);
        putU32(reply, 16, current.address);
        putU32(reply, 20, current.mask);
        putU32(reply, 24, current.dhcp ? 1 : 0);
        sendInPieces(reply, 1, std::chrono::milliseconds(0));
    }

    bool relisten(Listening listening)
    {
        // Set first, because listen() reads it, as does the poll set in serve(). A channel already
        // open is left alone.
        mode = listening;
        try {
            // An exception leaving the sonar's thread would end the process, so a failure becomes
            // false and setListening throws on the caller's thread.
            listen(std::chrono::seconds(2));
        } catch (const std::exception&) {
            return false;
        }
        return true;
    }

    // Sends the status datagram when it is due; returns how long poll may wait for the next one (-1: for ever).
    int broadcastIfDue()
    {
        // The decision is made under the lock and the sending happens after it, since
        // makeStatusDatagram and sendStatus both lock the mutex.
        bool due = false;
        Clock::time_point next;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (!broadcasting.enabled) {
                return -1;
            }
            const auto now = Clock::now();
            // With an interval of 1000 ms and a datagram due at 5000, one sent at 5003 leaves the
            // next at 6000. After a stall until 9500 the next is due at 9500, and the cadence goes
            // on from there.
            if (now >= broadcasting.next) {
                due = true;
                // Keeps the cadence, but never sends a backlog after a stall.
                broadcasting.next = std::max(broadcasting.next + broadcasting.interval, now);
            }
            next = broadcasting.next;
        }
        if (due) {
            sendStatus(makeStatusDatagram());
        }
        // Measured again because sending took time. A negative wait is raised to 0, as poll would
        // take it to mean for ever.
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - Clock::now());
        return static_cast<int>(std::max<std::chrono::milliseconds::rep>(wait.count(), 0));
    }

    bool sendStatus(const std::vector<std::byte>& datagram)
    {
        std::string destination;
        {
            std::lock_guard<std::mutex> lock(mutex);
            destination = broadcasting.destination;
        }
        // Opened on first use and then kept for the sonar's lifetime.
        if (!statusSocket.isOpen()) {
            statusSocket = FileDescriptor(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
            const int on = 1;
            ::setsockopt(statusSocket.get(), SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
            // Sent from the sonar's own address, as a device would.
            sockaddr_in source {};
            source.sin_family = AF_INET;
            source.sin_addr.s_addr = htonl(listenerAddress);
            ::bind(statusSocket.get(), reinterpret_cast<const sockaddr*>(&source), sizeof source);
        }
        // Once the loopback broadcast has failed, later datagrams go straight to the plain
        // loopback address. Other destinations are never redirected.
        if (destination == LoopbackBroadcast && broadcastRefused) {
            destination = "127.0.0.1";
        }
        bool sent = sendDatagram(datagram, destination);
        if (!sent && destination == LoopbackBroadcast) {
            broadcastRefused = true;
            sent = sendDatagram(datagram, "127.0.0.1");
        }
        if (sent) {
            {
                std::lock_guard<std::mutex> lock(mutex);
                ++statusCount;
            }
            changed.notify_all();
        }
        return sent;
    }

    // Needs `statusSocket` to be open, which sendStatus sees to. Only a datagram handed over at
    // its full length counts as sent.
    bool sendDatagram(const std::vector<std::byte>& datagram, const std::string& destination) const
    {
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons(StatusPort);
        address.sin_addr.s_addr = htonl(parseDottedQuad(destination));
        return ::sendto(statusSocket.get(), datagram.data(), datagram.size(), 0,
                   reinterpret_cast<const sockaddr*>(&address), sizeof address)
            == static_cast<ssize_t>(datagram.size());
    }

    // Returns false when there is no channel to close.
    bool closeChannel(bool reset)
    {
        if (!client.isOpen()) {
            return false;
        }
        if (reset) {
            // Lingering for zero seconds makes close() discard unsent data and send a reset. The
            // other branch ends the stream in the regular way.
            const linger abort {1, 0};
            ::setsockopt(client.get(), SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
        } else {
            ::shutdown(client.get(), SHUT_WR);
        }
        dropChannel();
        return true;
    }

    // Writes on the sonar's thread; gives up when the sonar is stopped or the connection fails.
    bool sendInPieces(const std::vector<std::byte>& bytes, std::size_t pieces, std::chrono::milliseconds pause)
    {
        // Ten bytes in 4 pieces go out as 3, 3, 3 and 1. Rounding up can also give fewer pieces
        // than asked for: ten bytes in 6 go out as five pairs. The clamp rules out a division by
        // zero and empty pieces.
        pieces = std::clamp<std::size_t>(pieces, 1, std::max<std::size_t>(bytes.size(), 1));
        const std::size_t pieceSize = (bytes.size() + pieces - 1) / pieces;
        for (std::size_t offset = 0; offset < bytes.size(); offset += pieceSize) {
            if (offset > 0 && pause.count() > 0 && !pauseUnlessStopped(pause)) {
                return false;
            }
            if (!writeAll(bytes.data() + offset, std::min(pieceSize, bytes.size() - offset))) {
                return false;
            }
        }
        // Empty input skips the loop, so the result then only tells whether a client is connected.
        return client.isOpen();
    }

    // Sleeps by polling the stop event: 0 means that the full pause has passed, anything else that
    // the sonar is being stopped.
    bool pauseUnlessStopped(std::chrono::milliseconds pause)
    {
        pollfd stop {stopFd.get(), POLLIN, 0};
        return ::poll(&stop, 1, static_cast<int>(pause.count())) == 0 && !stopping;
    }

    bool writeAll(const std::byte* data, std::size_t size)
    {
        while (size > 0) {
            if (!client.isOpen()) {
                return false;
            }
            // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a
            // SIGPIPE, which would end the process. Fewer bytes than asked for may be taken, so
            // the loop continues from there.
            const ssize_t written = ::send(client.get(), data, size, MSG_NOSIGNAL);
            if (written > 0) {
                data += written;
                size -= static_cast<std::size_t>(written);
                continue;
            }
            if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
                // The send buffer is full. Without a time limit this waits for the client to read;
                // the stop event is included so that the destructor can still end the wait.
                pollfd fds[2] = {{client.get(), POLLOUT, 0}, {stopFd.get(), POLLIN, 0}};
                ::poll(fds, 2, -1);
                if (stopping) {
                    return false;
                }
                continue;
            }
            dropChannel();
            return false;
        }
        return true;
    }

    FileDescriptor wakeFd;
    // Never drained, so once signalled it wakes every later poll as well.
    FileDescriptor stopFd;
    FileDescriptor listener;
    // The sonar thread's own once it runs (the constructor sets them up before).
    Listening mode;
    // In host byte order, like the result of parseDottedQuad.
    std::uint32_t listenerAddress = 0;
    FileDescriptor statusSocket;
    bool broadcastRefused = false;
    std::atomic<bool> stopping {false};
    std::thread thread;

    // The sonar thread's own.
    FileDescriptor client;
    std::vector<std::byte> inbox;
    std::deque<DueAnswer> dueAnswers; // in order of their time
    // Starts at the clock's epoch, so the first paced answer is due at once. A new connection does
    // not reset it.
    Clock::time_point nextAnswerAt; // the earliest time of the next paced answer
};

SimulatedSonar::SimulatedSonar()
    : SimulatedSonar(Identity())
{
}

// When this returns the socket is already listening, unless `listening` says otherwise, so a
// client can connect straight away.
SimulatedSonar::SimulatedSonar(Identity identity, Listening listening, std::chrono::milliseconds bindPatience)
    : d(std::make_unique<SimulatedSonarPrivate>(std::move(identity), listening, bindPatience))
{
}

// Defined here, where the private class is complete and can be deleted.
SimulatedSonar::~SimulatedSonar() = default;

const SimulatedSonar::Identity& SimulatedSonar::getIdentity() const
{
    return d->identity;
}

// Takes effect with the next fire message handled. Paced answers already queued keep the settings
// they were queued with, as with the other answer settings below.
void SimulatedSonar::setPingResultVersion(std::uint16_t headerVersion)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->answering.headerVersion = headerVersion;
}

// Both values change under one lock, so no answer mixes an old width with a new height.
void SimulatedSonar::setImageSize(std::uint16_t beams, std::uint16_t rangeLines)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->answering.beams = beams;
    d->answering.rangeLines = rangeLines;
}

// `answers` of 0 means no misbehaviour at all, a positive number ends it after that many fire
// messages, and a negative one keeps it until the next call.
void SimulatedSonar::setMisbehaviour(Misbehaviour misbehaviour, int answers)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->answering.misbehaviour = answers == 0 ? Misbehaviour::None : misbehaviour;
    d->answering.misbehaviourAnswers = misbehaviour == Misbehaviour::None ? 0 : answers;
}

void SimulatedSonar::setSplitting(std::size_t pieces, std::chrono::milliseconds pause)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->answering.splitPieces = pieces;
    d->answering.splitPause = pause;
}

void SimulatedSonar::setSampleSize(std::uint8_t bits)
{
    if (bits != 4 && bits != 8) {
        throw std::invalid_argument("A simulated sonar sends 8-bit or 4-bit samples.");
    }
    std::lock_guard<std::mutex> lock(d->mutex);
    d->answering.sampleBits = bits;
}

void SimulatedSonar::setPingPattern(PingPattern pattern)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->answering.pattern = pattern;
}

// Answers already queued still go out at their time after pacing is switched off.
void SimulatedSonar::setPacing(bool enabled)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->answering.pacing = enabled;
}

// The codes 0 to 3 stand for about 10, 15, 40 and 5 pings a second; any other code gives 2.
std::chrono::milliseconds SimulatedSonar::getPingPeriod(std::uint8_t pingRateCode)
{
    switch (pingRateCode) {
    case 0:
        return std::chrono::milliseconds(100);
    case 1:
        return std::chrono::milliseconds(67);
    case 2:
        return std::chrono::milliseconds(25);
    case 3:
        return std::chrono::milliseconds(200);
    default:
        return std::chrono::milliseconds(500);
    }
}

// The image size, sample size and pattern come from the current settings, the rest from the
// arguments. They are copied first, so the lock is not held while the image is built.
std::vector<std::byte> SimulatedSonar::makePingResult(
    std::uint32_t pingNumber, std::uint16_t headerVersion, double range, double gain) const
{
    SimulatedSonarPrivate::Answering format;
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        format = d->answering;
    }
    return d->makePingResult(pingNumber, headerVersion, range, gain, format);
}

std::vector<std::byte> SimulatedSonar::makeMessage(
    std::uint16_t type, std::uint16_t version, std::uint32_t payloadSize) const
{
    return d->makeMessage(type, version, payloadSize);
}

std::uint8_t SimulatedSonar::getSample(std::uint32_t pingNumber, std::size_t beam, std::size_t rangeLine)
{
    return static_cast<std::uint8_t>(beam + 3 * rangeLine + 7 * pingNumber);
}

void SimulatedSonar::setReading(bool reading)
{
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->reading = reading;
    }
    // The thread may be asleep in a poll that was set up with the old value.
    d->wake();
}

bool SimulatedSonar::send(const std::vector<std::byte>& bytes)
{
    return sendInPieces(bytes, 1, std::chrono::milliseconds(0));
}

// Blocks until the last piece is written, pauses included. False means that no client is
// connected, that the connection failed or that the sonar is stopping.
bool SimulatedSonar::sendInPieces(
    const std::vector<std::byte>& bytes, std::size_t pieces, std::chrono::milliseconds pause)
{
    SimulatedSonarPrivate::Command command;
    command.bytes = bytes;
    command.pieces = pieces;
    command.pause = pause;
    return d->submit(std::move(command)).get();
}

void SimulatedSonar::closeConnection()
{
    SimulatedSonarPrivate::Command command;
    command.kind = SimulatedSonarPrivate::Command::Kind::Close;
    // The result is ignored, so closing without a channel is not an error.
    d->submit(std::move(command)).get();
}

void SimulatedSonar::resetConnection()
{
    SimulatedSonarPrivate::Command command;
    command.kind = SimulatedSonarPrivate::Command::Kind::Reset;
    d->submit(std::move(command)).get();
}

void SimulatedSonar::setListening(Listening listening)
{
    SimulatedSonarPrivate::Command command;
    command.kind = SimulatedSonarPrivate::Command::Kind::Listen;
    command.listening = listening;
    if (!d->submit(std::move(command)).get()) {
        throw std::runtime_error("Simulated sonar cannot change how it listens");
    }
}

void SimulatedSonar::startBroadcasting(std::chrono::milliseconds interval, const std::string& destination)
{
    parseDottedQuad(destination); // refuses a bad address on the caller's thread
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->broadcasting.enabled = true;
        // An interval of zero would make a datagram due on every turn of serve().
        d->broadcasting.interval = std::max(interval, std::chrono::milliseconds(1));
        d->broadcasting.destination = destination;
        // The first datagram is due immediately.
        d->broadcasting.next = SimulatedSonarPrivate::Clock::now();
    }
    d->wake();
}

void SimulatedSonar::stopBroadcasting()
{
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->broadcasting.enabled = false;
    }
    // A datagram being sent right now goes out before this returns; none after.
    SimulatedSonarPrivate::Command command;
    command.kind = SimulatedSonarPrivate::Command::Kind::Nothing;
    // Commands run on the thread that broadcasts, so once this one is done, any datagram in
    // progress has been sent.
    d->submit(std::move(command)).get();
}

// Only moves the next datagram to `duration` from now, and broadcasting resumes by itself.
// Datagrams sent by sendStatusDatagram are not held back.
void SimulatedSonar::silenceBroadcasts(std::chrono::milliseconds duration)
{
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->broadcasting.next = SimulatedSonarPrivate::Clock::now() + duration;
    }
    d->wake();
}

void SimulatedSonar::setStatus(const StatusContent& status)
{
    // Checked here so that a bad address throws in the caller and leaves the old status in place,
    // rather than on the sonar's thread when the datagram is built.
    if (!status.reportedAddress.empty()) {
        parseDottedQuad(status.reportedAddress);
    }
    if (!status.reportedMask.empty()) {
        parseDottedQuad(status.reportedMask);
    }
    std::lock_guard<std::mutex> lock(d->mutex);
    d->status = status;
}

SimulatedSonar::StatusContent SimulatedSonar::getStatus() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->status;
}

std::vector<std::byte> SimulatedSonar::makeStatusDatagram() const
{
    return d->makeStatusDatagram();
}

// Sends the bytes exactly as given to the current broadcast destination, whether or not
// broadcasting is on. Success adds to the count of status datagrams.
bool SimulatedSonar::sendStatusDatagram(const std::vector<std::byte>& datagram)
{
    SimulatedSonarPrivate::Command command;
    command.kind = SimulatedSonarPrivate::Command::Kind::SendStatus;
    command.bytes = datagram;
    return d->submit(std::move(command)).get();
}

std::size_t SimulatedSonar::getStatusDatagramCount() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->statusCount;
}

// `count` is a total since construction, not the number still to come.
bool SimulatedSonar::waitForStatusDatagrams(std::size_t count, std::chrono::milliseconds timeout) const
{
    return d->waitFor(timeout, [&] { return d->statusCount >= count; });
}

bool SimulatedSonar::waitForConnections(std::size_t count, std::chrono::milliseconds timeout) const
{
    return d->waitFor(timeout, [&] { return d->connectionCount >= count; });
}

// True at once if no client has connected yet, so wait for the connection first.
bool SimulatedSonar::waitForDisconnection(std::chrono::milliseconds timeout) const
{
    return d->waitFor(timeout, [&] { return !d->connected; });
}

std::size_t SimulatedSonar::getConnectionCount() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->connectionCount;
}

bool SimulatedSonar::isConnected() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->connected;
}

// Returns copies in order of arrival; without a type, all messages.
std::vector<SimulatedSonar::ReceivedMessage> SimulatedSonar::getReceivedMessages(
    std::optional<std::uint16_t> type) const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    std::vector<ReceivedMessage> result;
    for (const auto& message : d->received) {
        if (!type || message.type == *type) {
            result.push_back(message);
        }
    }
    return result;
}

// Counts what is in the list now, so messages removed by clearReceivedMessages no longer
// contribute.
bool SimulatedSonar::waitForMessages(
    std::size_t count, std::optional<std::uint16_t> type, std::chrono::milliseconds timeout) const
{
    return d->waitFor(timeout, [&] {
        return static_cast<std::size_t>(std::count_if(d->received.begin(), d->received.end(),
                   [&](const ReceivedMessage& message) { return !type || message.type == *type; }))
            >= count;
    });
}

void SimulatedSonar::clearReceivedMessages()
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->received.clear();
}

std::uint32_t SimulatedSonar::getAnswerCount() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->answerCount;
}

SimulatedSonar::NetworkSettings SimulatedSonar::getNetworkSettings() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->settings;
}

} // namespace CorvaneNerith::Talvex::Testing
