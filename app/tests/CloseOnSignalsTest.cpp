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
        CloseOnSignals requests;
        requests.endOnEarlySignal();
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(quiet, &status, 0), quiet);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// A program started from this one (the update tool) is ended by these signals as by default: it inherits neither a
// handler nor a blocked signal.
TEST(CloseOnSignalsEarlyTest, ProgramsStartedFromTheProgramAreEndedByTheSignals)
{
    for (const int number : CloseOnSignals::getSignals()) {
        SCOPED_TRACE(sigabbrev_np(number));
        // Closed by the exec: once the parent reads its end, the child runs the started program.
        int started[2];
        ASSERT_EQ(::pipe2(started, O_CLOEXEC), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(started[0]);
            CloseOnSignals requests;
            ::execl("/bin/sleep", "sleep", "60", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(started[1]);
        char byte = 0;
        while (::read(started[0], &byte, 1) > 0) {
        }
        ::close(started[0]);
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

} // namespace
