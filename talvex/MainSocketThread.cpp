#include "talvex/MainSocketThread.h"

#include "talvex/ConnectionError.h"
#include "talvex/LittleEndian.h"
#include "talvex/MessageBuilding/BuildingFunctions.h"
#include "talvex/MessageFramer.h"
#include "talvex/MessageParsing/ParsingFunctions.h"
#include "talvex/WireLayout.h"

#include <algorithm>
#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

namespace CorvaneNerith::Talvex {

namespace {

namespace asio = boost::asio;
using asio::ip::tcp;
using ErrorCode = boost::system::error_code;

constexpr auto ConnectTimeout = std::chrono::nanoseconds(2'100'000'000);
constexpr int LingerSeconds = 3;

bool isFireMessage(const std::vector<std::byte>& message)
{
    return message.size() >= WireLayout::Fire::Size
        && LittleEndian::readU16(message.data() + WireLayout::Header::MagicOffset) == WireLayout::Magic
        && LittleEndian::readU16(message.data() + WireLayout::Header::MessageType)
        == static_cast<std::uint16_t>(MessageType::Fire);
}

// How long a fire message may go unanswered in automatic mode before the next one goes out: five ping periods at
// the rate it asked for, and never less than a second, so that a slow sonar is not fired twice per ping.
std::chrono::milliseconds unansweredFireTimeout(const std::vector<std::byte>& fire)
{
    std::chrono::milliseconds period;
    switch (static_cast<PingRate>(LittleEndian::readU8(fire.data() + WireLayout::Fire::PingRate))) {
    case PingRate::Rate40Hz:
        period = std::chrono::milliseconds(25);
        break;
    case PingRate::Rate15Hz:
        period = std::chrono::milliseconds(67);
        break;
    case PingRate::Rate10Hz:
        period = std::chrono::milliseconds(100);
        break;
    case PingRate::Rate5Hz:
        period = std::chrono::milliseconds(200);
        break;
    case PingRate::Rate2Hz:
    default: // an unknown code: assume the slowest rate
        period = std::chrono::milliseconds(500);
        break;
    }
    return std::max(std::chrono::milliseconds(1000), 5 * period);
}

} // namespace

class MainSocketThread::MainSocketThreadPrivate
{
public:
    MainSocketThreadPrivate(MainSocketThread& owner, const DeviceInfo& device, ParametersSource source)
        : q(owner)
        , address(device.ip)
        , serialNumber(device.serialNumber)
        , parameters(std::move(source))
    {
        if (!parameters) {
            throw std::invalid_argument("A sonar channel needs the operation parameters for its fire messages.");
        }
    }

    ~MainSocketThreadPrivate() { stop(); }

    MainSocketThreadPrivate(const MainSocketThreadPrivate&) = delete;
    MainSocketThreadPrivate& operator=(const MainSocketThreadPrivate&) = delete;

    // Starts the thread and waits for it to connect; on failure ends the thread and throws.
    void tryStartComms()
    {
        running = true;
        try {
            thread = std::thread([this, addressText = address] { serve(addressText); });
        } catch (...) {
            running = false;
            throw;
        }
        const auto deadline = std::chrono::steady_clock::now() + ConnectTimeout;
        bool isConnected;
        {
            // A refusal (or an address that does not parse) ends the attempt at once: waiting out the time limit
            // then would only hold the caller.
            std::unique_lock<std::mutex> lock(connectionMutex);
            connectionSignal.wait_until(lock, deadline, [this] { return connected.load() || attemptEnded; });
            isConnected = connected.load();
        }
        if (!isConnected) {
            // Also abandons a connection attempt still running: a sonar that drops connection attempts must not hold
            // the caller for the operating system's retries.
            stop();
            throw ConnectionError();
        }
    }

    void stop()
    {
        running = false;
        io.stop();
        if (thread.joinable()) {
            thread.join();
        }
    }

    void ping()
    {
        appendToWriteBuffer(MessageBuilding::buildFireMessage(parameters(), serialNumber, pingOnReceive.load()));
    }

    void appendToWriteBuffer(std::vector<std::byte> message)
    {
        if (!running.load() || message.empty()) {
            return;
        }
        const bool onChannelThread = io.get_executor().running_in_this_thread();
        bool wakeThread = false;
        {
            std::lock_guard<std::mutex> lock(writeMutex);
            writeQueue.push_back(std::move(message));
            if (!onChannelThread && !wakePending) {
                wakePending = wakeThread = true;
            }
        }
        if (onChannelThread) {
            startWriteIfIdle();
        } else if (wakeThread) {
            asio::post(io, [this] {
                {
                    std::lock_guard<std::mutex> lock(writeMutex);
                    wakePending = false;
                }
                startWriteIfIdle();
            });
        }
    }

    MainSocketThread& q;
    const std::string address;
    const std::uint32_t serialNumber;
    const ParametersSource parameters;
    std::atomic<bool> pingOnReceive {true};
    std::atomic<bool> running {false};

private:
    // The thread: connect, then serve the connection until it fails or the channel is stopped.
    void serve(const std::string& addressText)
    {
        ErrorCode error;
        const auto ip = asio::ip::make_address(addressText, error);
        if (!error && running.load()) {
            socket.async_connect(tcp::endpoint(ip, WireLayout::MainChannelPort),
                [this](const ErrorCode& result) { onConnected(result); });
            try {
                io.run();
            } catch (...) {
                // A handler let an exception out: the channel cannot go on in an unknown state.
            }
        }
        ErrorCode ignored;
        socket.shutdown(tcp::socket::shutdown_both, ignored);
        socket.close(ignored);
        running = false;
        {
            std::lock_guard<std::mutex> lock(connectionMutex);
            attemptEnded = true;
        }
        connectionSignal.notify_all();
    }

    void onConnected(const ErrorCode& result)
    {
        if (result) {
            end();
            return;
        }
        {
            std::lock_guard<std::mutex> lock(connectionMutex);
            connected = true;
        }
        connectionSignal.notify_all();

        ErrorCode error;
        socket.set_option(asio::socket_base::keep_alive(true), error);
        if (!error) {
            socket.set_option(tcp::no_delay(true), error);
        }
        if (!error) {
            socket.set_option(asio::socket_base::reuse_address(true), error);
        }
        if (!error) {
            socket.set_option(asio::socket_base::linger(true, LingerSeconds), error);
        }
        if (error) {
            end();
            return;
        }
        serving = true;
        startRead();
        startWriteIfIdle();
    }

    void startRead()
    {
        const MessageFramer::Region region = framer.prepare();
        socket.async_read_some(asio::buffer(region.data, region.size),
            [this](const ErrorCode& error, std::size_t received) { onRead(error, received); });
    }

    // An orderly close by the sonar (end of stream) ends the channel like any failure, so that the owner sees a
    // channel that is no longer running instead of one that waits for ever.
    void onRead(const ErrorCode& error, std::size_t received)
    {
        if (error) {
            end();
            return;
        }
        framer.commit(received, std::chrono::steady_clock::now());
        while (const std::vector<std::byte>* message = framer.next()) {
            dispatch(*message);
        }
        startRead();
    }

    void dispatch(const std::vector<std::byte>& bytes)
    {
        const auto type = MessageType {LittleEndian::readU16(bytes.data() + WireLayout::Header::MessageType)};
        switch (type) {
        case MessageType::NetworkConfig:
            emitSafely(q.newNetworkConfigMessage, bytes);
            break;
        case MessageType::Type128:
            emitSafely(q.newType128Message, bytes);
            break;
        case MessageType::PingResult: {
            const auto version = LittleEndian::readU16(bytes.data() + WireLayout::Header::MessageVersion);
            emitSafely(MessageParsing::getPingResultLayoutVersion(version) == 2 ? q.newSimplePingResultV2
                                                                                : q.newSimplePingResult,
                bytes);
            if (pingOnReceive.load()) {
                pingFromThread();
            }
            break;
        }
        default:
            break;
        }
    }

    void pingFromThread()
    {
        try {
            ping();
        } catch (...) {
            // The parameters could not be read; the unanswered-fire timer tries again.
        }
    }

    // Takes the next message off the queue under the lock and sends it outside, so that threads queueing more never
    // wait for a slow sonar.
    void startWriteIfIdle()
    {
        if (!serving || writing) {
            return;
        }
        {
            std::lock_guard<std::mutex> lock(writeMutex);
            if (writeQueue.empty()) {
                return;
            }
            outgoing = std::move(writeQueue.front());
            writeQueue.pop_front();
        }
        writing = true;
        asio::async_write(
            socket, asio::buffer(outgoing), [this](const ErrorCode& error, std::size_t) { onWritten(error); });
    }

    void onWritten(const ErrorCode& error)
    {
        writing = false;
        if (error) {
            end();
            return;
        }
        if (isFireMessage(outgoing)) {
            const auto refireInterval = unansweredFireTimeout(outgoing);
            // A message that waits longer than this for its bytes is not coming whole any more: the answer to the
            // next fire message ends it.
            framer.setStaleLimit(refireInterval);
            if (pingOnReceive.load()) {
                noteFireSent(refireInterval);
            }
        }
        startWriteIfIdle();
    }

    // In automatic mode a ping result lost on the way (garbage on the line, a corrupt header) would otherwise stop
    // imaging for good: nothing else sends the next fire message. One timer watches the time since the last fire
    // message went out; it is not reset for every fire message, which would cost a timer update per ping.
    void noteFireSent(std::chrono::milliseconds timeout)
    {
        lastFireSent = std::chrono::steady_clock::now();
        answerTimeout = timeout;
        if (!watchingForAnswer) {
            watchForAnswer(timeout);
        }
    }

    void watchForAnswer(std::chrono::steady_clock::duration wait)
    {
        watchingForAnswer = true;
        answerTimer.expires_after(wait);
        answerTimer.async_wait([this](const ErrorCode& error) {
            watchingForAnswer = false;
            if (error || !pingOnReceive.load()) {
                return; // the next fire message sent in automatic mode watches again
            }
            const auto unanswered = std::chrono::steady_clock::now() - lastFireSent;
            if (unanswered < answerTimeout) {
                watchForAnswer(answerTimeout - unanswered);
                return;
            }
            lastFireSent = std::chrono::steady_clock::now();
            watchForAnswer(answerTimeout);
            // A ping result still lacking bytes now is not coming whole: the answer to this fire message ends it.
            framer.markStale();
            pingFromThread();
        });
    }

    void end() { io.stop(); }

    // Declared before everything that uses it, so that it goes last.
    asio::io_context io {1};

    std::thread thread;
    std::atomic<bool> connected {false};
    std::mutex connectionMutex;
    std::condition_variable connectionSignal;
    bool attemptEnded = false; // guarded by connectionMutex; the thread has ended, connected or not

    std::mutex writeMutex;
    std::deque<std::vector<std::byte>> writeQueue; // guarded by writeMutex
    bool wakePending = false; // guarded by writeMutex

    // The thread's own.
    tcp::socket socket {io};
    asio::steady_timer answerTimer {io};
    bool watchingForAnswer = false;
    std::chrono::steady_clock::time_point lastFireSent;
    std::chrono::milliseconds answerTimeout {0};
    bool serving = false;
    bool writing = false;
    std::vector<std::byte> outgoing;
    MessageFramer framer;
};

MainSocketThread::MainSocketThread(const DeviceInfo& device, const OperationParameters* parameters)
    : MainSocketThread(device, parameters ? ParametersSource([parameters] { return *parameters; }) : nullptr)
{
}

MainSocketThread::MainSocketThread(const DeviceInfo& device, ParametersSource parameters)
    : d(std::make_unique<MainSocketThreadPrivate>(*this, device, std::move(parameters)))
{
    d->tryStartComms();
}

MainSocketThread::~MainSocketThread()
{
    disconnectAll();
    d->stop();
}

void MainSocketThread::setPingOnReceive(bool enabled)
{
    d->pingOnReceive = enabled;
}

bool MainSocketThread::pingOnReceiveIsEnabled() const
{
    return d->pingOnReceive.load();
}

void MainSocketThread::ping()
{
    d->ping();
}

void MainSocketThread::updateNetworkConfig(std::uint32_t dhcp, std::uint32_t address, std::uint32_t mask)
{
    d->appendToWriteBuffer(MessageBuilding::buildNetworkConfigChange(d->serialNumber, dhcp != 0, address, mask));
}

void MainSocketThread::requestNetworkConfig()
{
    d->appendToWriteBuffer(MessageBuilding::buildNetworkConfigRequest(d->serialNumber));
}

void MainSocketThread::appendToWriteBuffer(const std::byte* data, std::size_t size)
{
    d->appendToWriteBuffer(std::vector<std::byte>(data, data + size));
}

void MainSocketThread::appendToWriteBuffer(const std::vector<std::byte>& message)
{
    d->appendToWriteBuffer(message);
}

bool MainSocketThread::isRunning() const
{
    return d->running.load();
}

} // namespace CorvaneNerith::Talvex
