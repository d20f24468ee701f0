#include "app/Application/CloseOnSignals.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QProgressDialog>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace CorvaneNerith::TalvexLumora {

namespace {

// How often a close waits to see whether the cancelled boxes have gone.
constexpr int boxRetryMs = 20;

// The pipe the handler writes each signal's number into, read on the GUI thread. A handler may only make
// async-signal-safe calls; a full pipe drops the number, as one waiting is enough.
int pipeWriteEnd = -1;

extern "C" void noteSignal(int number)
{
    const int savedErrno = errno;
    const auto byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const ssize_t written = ::write(pipeWriteEnd, &byte, 1);
    errno = savedErrno;
}

// The number of the first signal waiting in the pipe, 0 when none; every other one waiting is read too.
int readSignals(int descriptor)
{
    int first = 0;
    unsigned char numbers[64];
    for (;;) {
        const ssize_t count = ::read(descriptor, numbers, sizeof numbers);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return first;
        }
        if (first == 0) {
            first = numbers[0];
        }
    }
}

// Ends the program as the signal would have, had the program not taken it.
[[noreturn]] void endByDefaultAction(int number)
{
    std::signal(number, SIG_DFL);
    ::raise(number);
    std::_Exit(128 + number);
}

// Cancels every open modal box but the window itself; true when there was one.
bool cancelBoxes(const QWidget& window)
{
    bool found = false;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget == &window || !widget->isVisible() || !widget->isModal()) {
            continue;
        }
        found = true;
        if (auto* progress = qobject_cast<QProgressDialog*>(widget)) {
            progress->cancel();
        } else if (auto* dialog = qobject_cast<QDialog*>(widget)) {
            dialog->reject();
        } else {
            widget->close();
        }
    }
    return found;
}

// The window's child: reads the signals and closes it.
class SignalCloser : public QObject
{
public:
    SignalCloser(QWidget& window, int descriptor)
        : QObject(&window)
        , window(window)
        , descriptor(descriptor)
        , notifier(descriptor, QSocketNotifier::Read, this)
    {
        QObject::connect(&notifier, &QSocketNotifier::activated, this, &SignalCloser::takeSignals);
        retry.setInterval(boxRetryMs);
        QObject::connect(&retry, &QTimer::timeout, this, &SignalCloser::closeWindow);
    }

private:
    void takeSignals()
    {
        if (readSignals(descriptor) != 0 && !closing) {
            closing = true;
            closeWindow();
        }
    }

    // Once no box blocks the window: the cancelled boxes have returned to whoever opened them, who may open another.
    void closeWindow()
    {
        if (cancelBoxes(window)) {
            retry.start();
            return;
        }
        retry.stop();
        window.close();
    }

    QWidget& window;
    int descriptor;
    QSocketNotifier notifier;
    QTimer retry;
    bool closing = false;
};

} // namespace

const std::vector<int>& CloseOnSignals::getSignals()
{
    static const std::vector<int> numbers {SIGTERM, SIGINT, SIGHUP};
    return numbers;
}

CloseOnSignals::CloseOnSignals()
{
    int ends[2];
    if (::pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0) {
        return;
    }
    descriptor = ends[0];
    pipeWriteEnd = ends[1];
    // A handler, not a blocked signal: a blocked one stays blocked in every program this one starts, which then
    // could not be ended by these signals either. A handler goes back to the default in a started program.
    struct sigaction action
    {
    };
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    // System calls of other threads that the signal interrupts go on as if it had not come.
    action.sa_flags = SA_RESTART;
    for (const int number : getSignals()) {
        struct sigaction inherited
        {
        };
        ::sigaction(number, nullptr, &inherited);
        // Whoever started the program ignoring it (SIGHUP under nohup, SIGINT for a background job of a
        // non-interactive shell) asked for the program to live on through it.
        if (!(inherited.sa_flags & SA_SIGINFO) && inherited.sa_handler == SIG_IGN) {
            continue;
        }
        ::sigaction(number, &action, nullptr);
        previousActions.emplace_back(number, inherited);
    }
}

CloseOnSignals::~CloseOnSignals()
{
    for (const auto& [number, previous] : previousActions) {
        ::sigaction(number, &previous, nullptr);
    }
    if (descriptor >= 0) {
        ::close(pipeWriteEnd);
        pipeWriteEnd = -1;
        ::close(descriptor);
    }
}

void CloseOnSignals::closeOnSignals(QWidget& window)
{
    if (descriptor < 0) {
        return;
    }
    endOnEarlySignal();
    new SignalCloser(window, descriptor);
}

void CloseOnSignals::endOnEarlySignal()
{
    if (descriptor < 0) {
        return;
    }
    if (const int early = readSignals(descriptor)) {
        endByDefaultAction(early);
    }
}

} // namespace CorvaneNerith::TalvexLumora
