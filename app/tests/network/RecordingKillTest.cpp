// A recording program killed outright at a random moment keeps its file whole, with every ping it accepted more
// than the queue's length (about a second) before the kill, each once and in order.
//
// CN_RECORDING_KILL_SEED repeats the moments of an earlier run.
#include "app/SonarLog/SonarEntries.h"
#include "app/testing/SonarLogFiles.h"
#include "app/tests/network/LiveSonarFixture.h"
#include "core/testing/TemporaryFolder.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <random>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace CorvaneNerith::TalvexLumora;
using namespace CorvaneNerith::TalvexLumora::NetworkTesting;

namespace {

using Clock = std::chrono::steady_clock;

// The recorder as a process of its own, with its reports read from a pipe.
class RecorderProcess
{
public:
    RecorderProcess(std::uint32_t serialNumber, const std::string& folder, bool compressed, int pingRate)
    {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) {
            throw std::runtime_error("pipe");
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
        const std::string serial = std::to_string(serialNumber);
        const std::string rate = std::to_string(pingRate);
        std::vector<char*> argv {const_cast<char*>(CN_KILLED_RECORDER), const_cast<char*>(serial.c_str()),
            const_cast<char*>(folder.c_str()), const_cast<char*>(compressed ? "1" : "0"),
            const_cast<char*>(rate.c_str()), nullptr};
        const int spawned = ::posix_spawn(&pid, CN_KILLED_RECORDER, &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(ends[1]);
        output = ends[0];
        if (spawned != 0) {
            ::close(output);
            throw std::runtime_error("posix_spawn");
        }
    }

    ~RecorderProcess()
    {
        kill();
        ::close(output);
    }

    // Reads reports until the condition on the last one holds or the limit passes; false at the limit or when the
    // recorder ended.
    template <typename Condition> bool readReportsUntil(Condition condition, std::chrono::milliseconds limit)
    {
        const auto end = Clock::now() + limit;
        while (Clock::now() < end) {
            if (!reports.empty() && condition(reports.back())) {
                return true;
            }
            pollfd ready {output, POLLIN, 0};
            if (::poll(&ready, 1, 50) < 0 && errno != EINTR) {
                return false;
            }
            if (ready.revents & POLLIN) {
                char buffer[4096];
                const ssize_t count = ::read(output, buffer, sizeof buffer);
                if (count <= 0) {
                    return false;
                }
                pending.append(buffer, static_cast<std::size_t>(count));
                parse();
            } else if (ready.revents & (POLLHUP | POLLERR)) {
                return false;
            }
        }
        return false;
    }

    // True when the recorder was still running (and was killed).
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

    // Steady-clock milliseconds and pings accepted, as the recorder wrote them.
    struct Report
    {
        long long timeMs = 0;
        int accepted = 0;
    };
    const std::vector<Report>& getReports() const { return reports; }

private:
    void parse()
    {
        std::size_t end;
        while ((end = pending.find('\n')) != std::string::npos) {
            std::istringstream line(pending.substr(0, end));
            Report report;
            if (line >> report.timeMs >> report.accepted) {
                reports.push_back(report);
            }
            pending.erase(0, end + 1);
        }
    }

    pid_t pid = -1;
    int output = -1;
    std::string pending;
    std::vector<Report> reports;
};

long long nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

TEST(RecordingKillTest, AKilledRecordingKeepsWhatItAcceptedBeforeTheQueuesLength)
{
    const char* seedText = std::getenv("CN_RECORDING_KILL_SEED");
    const auto seed = seedText != nullptr ? static_cast<std::uint32_t>(std::atoi(seedText)) : std::random_device {}();
    SCOPED_TRACE("CN_RECORDING_KILL_SEED=" + std::to_string(seed));
    std::mt19937 random(seed);
    SimulatedSonar sonar(makeIdentity(34001));
    sonar.setPingResultVersion(2);
    sonar.setImageSize(256, 400);
    // As a device does: 40 pings a second, the rate the recorder asks for.
    sonar.setPacing(true);
    sonar.startBroadcasting(50ms);

    for (const bool compressed : {true, false}) {
        SCOPED_TRACE(compressed ? "compressed" : "raw");
        const CorvaneNerith::Testing::TemporaryFolder folder;
        RecorderProcess recorder(34001, folder.getPath().string(), compressed, 2);
        ASSERT_TRUE(recorder.readReportsUntil([](const auto& report) { return report.accepted > 0; }, 20s));
        // Long enough that pings a queue's length older than the kill exist.
        const long long killAt = nowMs() + std::uniform_int_distribution<int>(1500, 3000)(random);
        recorder.readReportsUntil([&](const auto&) { return nowMs() >= killAt; }, 4s);
        ASSERT_TRUE(recorder.kill()) << "the recorder ended by itself";
        const long long killed = nowMs();

        // What was accepted a queue's length before the kill must be there.
        int mustHave = 0;
        for (const auto& report : recorder.getReports()) {
            if (report.timeMs <= killed - 1000) {
                mustHave = report.accepted;
            }
        }
        const std::string path = Testing::findOnlyLogFile(folder.getPath().string());
        ASSERT_FALSE(path.empty());
        const auto entries = Testing::readAllEntries(path);
        EXPECT_EQ(Testing::querySql(path, "PRAGMA integrity_check;"), "ok");
        EXPECT_GT(mustHave, 0);
        EXPECT_GT(mustHave, 0);
        EXPECT_GE(static_cast<int>(entries.size()), mustHave);
        EXPECT_LE(static_cast<int>(entries.size()), recorder.getReports().back().accepted + 1);
        int previous = -1;
        for (const auto& entry : entries) {
            EXPECT_EQ(entry.type, 1);
            const auto reading = SonarEntries::readEntry(entry);
            ASSERT_TRUE(reading.image.has_value());
            const int number = static_cast<int>((183u * reading.image->getData().at(0)) % 256u);
            if (previous >= 0) {
                ASSERT_EQ(number, (previous + 1) % 256) << "entry " << entry.entryId;
            }
            previous = number;
        }
    }
}

} // namespace
