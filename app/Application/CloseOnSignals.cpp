#include "app/Application/CloseOnSignals.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QProgressDialog>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace CorvaneNerith::TalvexLumora {

namespace {

// How often a close waits to see whether the cancelled boxes have gone.
constexpr int boxRetryMs = 20;

sigset_t requestSignals()
{
    sigset_t set;
    sigemptyset(&set);
    for (const int number : CloseOnSignals::getSignals()) {
        sigaddset(&set, number);
    }
    return set;
}

// The number of the first signal waiting in the descriptor, 0 when none; every other one waiting is read too.
int readSignals(int descriptor)
{
    int first = 0;
    signalfd_siginfo info {};
    while (::read(descriptor, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
        if (first == 0) {
            first = static_cast<int>(info.ssi_signo);
        }
    }
    return first;
}

// Ends the program as the signal would have, had it not been blocked.
[[noreturn]] void endByDefaultAction(int number)
{
    std::signal(number, SIG_DFL);
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, number);
    ::pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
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
    const sigset_t set = requestSignals();
    ::pthread_sigmask(SIG_BLOCK, &set, &previousMask);
    descriptor = ::signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
}

CloseOnSignals::~CloseOnSignals()
{
    if (descriptor >= 0) {
        // Unblocked, a signal still waiting would end the program by its default action after all.
        readSignals(descriptor);
        ::close(descriptor);
    }
    ::pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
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
