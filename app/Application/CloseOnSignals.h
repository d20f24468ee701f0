#pragma once

#include <csignal>
#include <utility>
#include <vector>

class QWidget;

namespace CorvaneNerith::TalvexLumora {

// SIGTERM (a logout, a service manager), SIGINT (Ctrl+C in the terminal that started the program) and SIGHUP (that
// terminal closed) ask the program to close, and it closes as when the operator closes its main window: a recording is
// stopped and closed, a log file played is closed, the settings are saved, and the program ends with status 0.
//
// From the start of main a handler only notes each signal in a pipe, which the GUI thread reads; system calls the
// handler interrupts in other threads are restarted. Programs started from this one get the default actions back. A
// signal that comes before the main window exists ends the program by its default action once the window is made,
// since nothing can be recording before; one that comes while the window is closing (a second Ctrl+C) changes
// nothing.
//
// A signal ignored when the program started (SIGHUP under nohup, SIGINT for a background job of a non-interactive
// shell) stays ignored, here and in the programs started from this one.
//
// A box that asks something blocks the window's close: on a signal every open modal box is cancelled (a question is
// answered as its cancel or No would answer it, a long operation's progress is cancelled) and the window is closed once
// none is left.
//
// One object per process, made first thing in main and kept until main returns. GUI thread.
class CloseOnSignals
{
public:
    CloseOnSignals();
    // Puts back what the signals did before.
    ~CloseOnSignals();
    CloseOnSignals(const CloseOnSignals&) = delete;
    CloseOnSignals& operator=(const CloseOnSignals&) = delete;

    // From now on the signals close window, which must exist until the program's event loop has ended. A signal that
    // came before ends the program here by its default action (see endOnEarlySignal).
    void closeOnSignals(QWidget& window);
    // Ends the program by the default action of the first signal that has come so far, if any.
    void endOnEarlySignal();

    // SIGTERM, SIGINT and SIGHUP, those of them ignored at start included.
    static const std::vector<int>& getSignals();

private:
    // The pipe's read end.
    int descriptor = -1;
    std::vector<std::pair<int, struct sigaction>> previousActions;
};

} // namespace CorvaneNerith::TalvexLumora
