// The program's way of taking SIGTERM, SIGINT and SIGHUP: as a close of its main window, also while a box asks
// something or a long operation runs; before the window exists, as the signal's default action.
#include "app/Application/CloseOnSignals.h"

#include "app/Application/OperationProgress.h"
#include "gui/testing/EventLoopWait.h"

#include <QCloseEvent>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace CorvaneNerith::TalvexLumora;
using CorvaneNerith::GUI::Testing::waitUntil;

namespace {

// To this thread, which takes it before the call returns: the test then knows the signal has been noted.
void signalThisThread(int number)
{
    ::pthread_kill(::pthread_self(), number);
}

// The signals as a program inherits them: ignored the one given (0: none), the others with their default action,
// whatever this test inherited (a background job of a non-interactive shell ignores SIGINT).
struct Inherited
{
    explicit Inherited(int ignored = 0)
    {
        for (const int number : CloseOnSignals::getSignals()) {
            std::signal(number, number == ignored ? SIG_IGN : SIG_DFL);
        }
    }
};

// Whether the process ignores the signal, as the kernel sees it.
bool ignores(pid_t pid, int number)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("SigIgn:", 0) == 0) {
            return (std::stoull(line.substr(7), nullptr, 16) >> (number - 1)) & 1U;
        }
    }
    ADD_FAILURE() << "no SigIgn in the status of " << pid;
    return false;
}

// A child that takes the signals as the program does, having inherited `ignoredAtStart` ignored (0: none), and then
// runs a program as it would start one (a long sleep); -1 when it could not be started. Returns once the started
// program runs.
pid_t startFromTheProgram(int ignoredAtStart)
{
    // Closed by the exec: once the parent reads its end, the child runs the started program.
    int started[2];
    if (::pipe2(started, O_CLOEXEC) != 0) {
        return -1;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(started[0]);
        const Inherited inherited(ignoredAtStart);
        CloseOnSignals requests;
        ::execl("/bin/sleep", "sleep", "60", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(started[1]);
    char byte = 0;
    while (child > 0 && ::read(started[0], &byte, 1) > 0) { }
    ::close(started[0]);
    return child;
}

// A main window that counts its closes.
class Window : public QWidget
{
public:
    int closes = 0;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        ++closes;
        QWidget::closeEvent(event);
    }
};

class CloseOnSignalsTest : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        window.show();
        requests.closeOnSignals(window);
    }

    Inherited inherited;
    // As in the program: taken before the window exists, kept until it has gone.
    CloseOnSignals requests;
    Window window;
};

TEST_P(CloseOnSignalsTest, ClosesTheWindowOnce)
{
    signalThisThread(GetParam());
    // A second signal while the window closes (Ctrl+C pressed twice) asks nothing more.
    QTimer::singleShot(0, &window, [&] { signalThisThread(GetParam()); });

    EXPECT_TRUE(waitUntil([&] { return !window.isVisible(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(window.closes, 1);
}

// The box is cancelled, so that its question is answered as No, and the window closes once it has gone.
TEST_P(CloseOnSignalsTest, CancelsABoxThatAsksSomethingAndThenCloses)
{
    QTimer::singleShot(0, &window, [&] { signalThisThread(GetParam()); });
    const auto answer = QMessageBox::question(&window, "Asked", "Go on?", QMessageBox::Yes | QMessageBox::No);

    EXPECT_NE(answer, QMessageBox::Yes);
    EXPECT_TRUE(waitUntil([&] { return !window.isVisible(); }));
    EXPECT_EQ(window.closes, 1);
}

// A long operation sees its progress cancelled, and the window closes once the operation has ended.
TEST_P(CloseOnSignalsTest, CancelsALongOperationAndThenCloses)
{
    bool cancelled = false;
    {
        OperationProgress progress(&window, "Working", 0, 1000000, false);
        signalThisThread(GetParam());
        for (int step = 0; step < 1000000 && !progress.wasCancelled(); ++step) {
            progress.setValueNow(step);
        }
        cancelled = progress.wasCancelled();
        EXPECT_TRUE(window.isVisible()) << "closed while the operation was still running";
    }

    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(waitUntil([&] { return !window.isVisible(); }));
    EXPECT_EQ(window.closes, 1);
}

INSTANTIATE_TEST_SUITE_P(Signals, CloseOnSignalsTest, ::testing::ValuesIn(CloseOnSignals::getSignals()),
    [](const ::testing::TestParamInfo<int>& info) { return std::string(sigabbrev_np(info.param)); });

// Before the main window exists nothing can be recording: a signal ends the program by its default action.
TEST(CloseOnSignalsEarlyTest, ASignalBeforeTheWindowEndsTheProgramByItsDefaultAction)
{
    for (const int number : CloseOnSignals::getSignals()) {
        SCOPED_TRACE(sigabbrev_np(number));
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const Inherited inherited;
            CloseOnSignals requests;
            signalThisThread(number);
            requests.endOnEarlySignal();
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == number) << "status " << status;
    }

    const pid_t quiet = ::fork();
    ASSERT_GE(quiet, 0);
    if (quiet == 0) {
        const Inherited inherited;
        CloseOnSignals requests;
        requests.endOnEarlySignal();
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(quiet, &status, 0), quiet);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// A signal ignored when the program started (SIGHUP under nohup, SIGINT for a background job of a non-interactive
// shell) stays ignored; the others are still taken.
TEST(CloseOnSignalsEarlyTest, ASignalIgnoredAtStartStaysIgnored)
{
    enum Failure
    {
        NotIgnored = 1,
        OtherNotTaken,
        OtherNotEnding
    };
    for (const int number : CloseOnSignals::getSignals()) {
        SCOPED_TRACE(sigabbrev_np(number));
        const int other = number == SIGTERM ? SIGINT : SIGTERM;
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const Inherited inherited(number);
            CloseOnSignals requests;
            for (const int each : CloseOnSignals::getSignals()) {
                struct sigaction now
                {
                };
                ::sigaction(each, nullptr, &now);
                if (each == number && now.sa_handler != SIG_IGN) {
                    ::_exit(NotIgnored);
                }
                if (each != number && (now.sa_handler == SIG_IGN || now.sa_handler == SIG_DFL)) {
                    ::_exit(OtherNotTaken);
                }
            }
            // The ignored one changes nothing; the other, which came after it, is the one that ends the program.
            signalThisThread(number);
            requests.endOnEarlySignal();
            signalThisThread(other);
            requests.endOnEarlySignal();
            ::_exit(OtherNotEnding);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == other)
            << (WIFEXITED(status) && WEXITSTATUS(status) == NotIgnored ? "taken although ignored at start; " : "")
            << "status " << status;
    }
}

// A program started from this one (the update tool) is ended by these signals as by default: it inherits neither a
// handler nor a blocked signal.
TEST(CloseOnSignalsEarlyTest, ProgramsStartedFromTheProgramAreEndedByTheSignals)
{
    for (const int number : CloseOnSignals::getSignals()) {
        SCOPED_TRACE(sigabbrev_np(number));
        const pid_t child = startFromTheProgram(0);
        ASSERT_GT(child, 0);
        ASSERT_EQ(::kill(child, number), 0);
        int status = 0;
        pid_t ended = 0;
        // A started program that ignored the signal would sleep on: it is ended after a generous wait.
        for (int look = 0; look < 1000 && ended == 0; ++look) {
            ended = ::waitpid(child, &status, WNOHANG);
            if (ended == 0) {
                ::usleep(10000);
            }
        }
        if (ended == 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            ADD_FAILURE() << "the started program did not end on the signal";
            continue;
        }
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == number) << "status " << status;
    }
}

// A signal ignored at start is ignored by the programs this one starts too, as they would inherit it from a program
// that does not take it.
TEST(CloseOnSignalsEarlyTest, ProgramsStartedFromTheProgramKeepASignalIgnoredAtStart)
{
    for (const int number : CloseOnSignals::getSignals()) {
        SCOPED_TRACE(sigabbrev_np(number));
        const pid_t child = startFromTheProgram(number);
        ASSERT_GT(child, 0);
        EXPECT_TRUE(ignores(child, number));
        ::kill(child, SIGKILL);
        ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    }
}

} // namespace
