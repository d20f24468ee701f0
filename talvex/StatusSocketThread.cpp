#include "talvex/StatusSocketThread.h"

#include "talvex/WireLayout.h"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace CorvaneNerith::Talvex::Status {

namespace {

// Closes the descriptor when the thread leaves, whichever way it leaves.
class UdpSocket
{
public:
    UdpSocket()
        : fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0))
    {
    }
    ~UdpSocket()
    {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    // Address reuse, then bound to 0.0.0.0:52102.
    bool bindStatusPort() const
    {
        if (fd < 0) {
            return false;
        }
        const int on = 1;
        if (::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0) {
            return false;
        }
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons(WireLayout::StatusPort);
        address.sin_addr.s_addr = htonl(INADDR_ANY);
        return ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }

    int get() const { return fd; }

private:
    const int fd;
};

enum class Received
{
    Nothing,
    Datagram,
    Failure,
};

} // namespace

class StatusSocketThread::StatusSocketThreadPrivate
{
public:
    StatusSocketThreadPrivate(StatusSocketThread& owner, const Timing& timing)
        : q(owner)
        , timing(timing)
    {
    }

    ~StatusSocketThreadPrivate() { stop(); }

    StatusSocketThreadPrivate(const StatusSocketThreadPrivate&) = delete;
    StatusSocketThreadPrivate& operator=(const StatusSocketThreadPrivate&) = delete;

    void start()
    {
        if (threadRunning.load()) {
            return;
        }
        if (thread.joinable()) {
            thread.join(); // ended by a socket failure
        }
        listening = true;
        threadRunning = true;
        try {
            thread = std::thread([this] { run(); });
        } catch (...) {
            listening = false;
            threadRunning = false;
            throw;
        }
    }

    void stop()
    {
        {
            // Under the sleep's mutex, so that the thread cannot miss the wake-up between its test and its wait.
            std::lock_guard<std::mutex> lock(sleepMutex);
            listening = false;
        }
        wake.notify_all();
        if (thread.joinable()) {
            thread.join();
        }
    }

    StatusSocketThread& q;
    const Timing timing;
    std::atomic<bool> threadRunning {false};

private:
    using Clock = std::chrono::steady_clock;

    void run()
    {
        {
            UdpSocket socket;
            // A stop that came before the socket was open still ends the thread here.
            if (socket.bindStatusPort() && listening.load()) {
                serve(socket);
            }
        }
        threadRunning = false;
    }

    void serve(const UdpSocket& socket)
    {
        auto lastTick = Clock::now();
        while (listening.load()) {
            if (readWaitingDatagrams(socket) == Received::Failure) {
                return;
            }
            const auto now = Clock::now();
            if (now - lastTick >= timing.tickInterval) {
                lastTick = now;
                emitSafely(q.tick);
            }
            sleepOneCycle();
        }
    }

    // Reads every datagram waiting now, for at most one cycle: a flood of datagrams from anywhere must neither leave
    // the sonars' status queued behind it until they count as silent nor hold off the tick or a stop.
    Received readWaitingDatagrams(const UdpSocket& socket)
    {
        const auto deadline = Clock::now() + timing.cycle;
        for (;;) {
            const Received received = checkForStatus(socket);
            if (received != Received::Datagram || !listening.load() || Clock::now() >= deadline) {
                return received;
            }
        }
    }

    // Reads one waiting datagram, if any, into a zeroed record: a shorter one leaves the rest zero, a longer one is
    // cut. A zero-length datagram is read and dropped like any other, so that it never holds up those behind it.
    Received checkForStatus(const UdpSocket& socket)
    {
        Message message;
        const ssize_t size = ::recv(socket.get(), message.bytes.data(), message.bytes.size(), MSG_DONTWAIT);
        if (size < 0) {
            return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? Received::Nothing : Received::Failure;
        }
        if (message.hasMagic()) {
            emitSafely(q.newStatusMessage, message);
        }
        return Received::Datagram;
    }

    // Returns early only when listening stops.
    void sleepOneCycle()
    {
        std::unique_lock<std::mutex> lock(sleepMutex);
        wake.wait_for(lock, timing.cycle, [this] { return !listening.load(); });
    }

    std::atomic<bool> listening {false};
    std::mutex sleepMutex;
    std::condition_variable wake;
    std::thread thread;
};

StatusSocketThread::StatusSocketThread()
    : StatusSocketThread(Timing())
{
}

StatusSocketThread::StatusSocketThread(const Timing& timing)
    : d(std::make_unique<StatusSocketThreadPrivate>(*this, timing))
{
}

StatusSocketThread::~StatusSocketThread()
{
    d->stop();
}

void StatusSocketThread::startListening()
{
    d->start();
}

void StatusSocketThread::stopListening()
{
    d->stop();
}

bool StatusSocketThread::isListening() const
{
    return d->threadRunning.load();
}

const StatusSocketThread::Timing& StatusSocketThread::getTiming() const
{
    return d->timing;
}

} // namespace CorvaneNerith::Talvex::Status
