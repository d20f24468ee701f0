#pragma once

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace CorvaneNerith::Testing {

// A program started as a process of its own, with its standard output read from a pipe. The process is killed and
// reaped when this goes, so a failed test leaves no process behind.
class PipedChild
{
public:
    PipedChild(const std::string& program, const std::vector<std::string>& arguments)
    {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) {
            throw std::runtime_error("pipe");
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
        std::vector<char*> argv {const_cast<char*>(program.c_str())};
        for (const std::string& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(ends[1]);
        output = ends[0];
        if (spawned != 0) {
            pid = -1;
            ::close(output);
            throw std::runtime_error("posix_spawn " + program);
        }
    }
    ~PipedChild()
    {
        kill();
        ::close(output);
    }
    PipedChild(const PipedChild&) = delete;
    PipedChild& operator=(const PipedChild&) = delete;

    enum class Read
    {
        Some,
        Nothing,
        Ended,
    };

    // Appends what the program wrote within timeoutMs; Ended once its output closed.
    Read readSome(std::string& into, int timeoutMs)
    {
        pollfd ready {output, POLLIN, 0};
        if (::poll(&ready, 1, timeoutMs) < 0) {
            return errno == EINTR ? Read::Nothing : Read::Ended;
        }
        if (ready.revents & POLLIN) {
            char buffer[4096];
            const ssize_t count = ::read(output, buffer, sizeof buffer);
            if (count <= 0) {
                return Read::Ended;
            }
            into.append(buffer, static_cast<std::size_t>(count));
            return Read::Some;
        }
        return ready.revents & (POLLHUP | POLLERR) ? Read::Ended : Read::Nothing;
    }

    // The exit status; the process is gone afterwards.
    int wait()
    {
        int status = 0;
        ::waitpid(pid, &status, 0);
        pid = -1;
        return status;
    }

    // Sends SIGKILL without reaping, so wait() still gives how it ended.
    void sendKill() const
    {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
        }
    }

    // Kills and reaps the process; true when it was still running.
    bool kill()
    {
        if (pid <= 0) {
            return false;
        }
        int status = 0;
        const bool running = ::waitpid(pid, &status, WNOHANG) == 0;
        if (running) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
        }
        pid = -1;
        return running;
    }

private:
    pid_t pid = -1;
    int output = -1;
};

} // namespace CorvaneNerith::Testing
