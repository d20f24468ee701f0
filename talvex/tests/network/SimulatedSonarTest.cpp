/*
 * Tests the simulated sonar both inside the process and as a program of its own. In the first case
 * a single ping starts a chain in which each result triggers the next fire; PingResults collects
 * the answers until there are enough, and setPingOnReceive(false) ends the chain. Their timing and
 * samples are then compared with what was asked for. In the second case the program is started as
 * a child process and judged by its broadcasts, images, output and exit status.
 */
#include "talvex/MainSocketThread.h"
#include "talvex/MessageParsing/ParsingFunctions.h"
#include "talvex/testing/SonarScene.h"
#include "talvex/tests/network/NetworkTestSupport.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <ostream>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using namespace CorvaneNerith::Talvex;
using namespace CorvaneNerith::Talvex::NetworkTestSupport;

namespace {

// Counts the ping results a channel delivers and keeps the last ones.
class PingResults
{
public:
    // Both result signals feed one list, so the tests needn't know which version the sonar answers
    // with.
    explicit PingResults(MainSocketThread& channel)
        : connection(channel.newSimplePingResult.connect([this](const Bytes& bytes) { add(bytes); }))
        , connectionV2(channel.newSimplePingResultV2.connect([this](const Bytes& bytes) { add(bytes); }))
    {
    }
    ~PingResults()
    {
        connection.disconnect();
        connectionV2.disconnect();
    }
    PingResults(const PingResults&) = delete;
    PingResults& operator=(const PingResults&) = delete;

    bool waitFor(std::size_t count, std::chrono::milliseconds timeout = 5s)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return arrived.wait_for(lock, timeout, [&] { return results.size() >= count; });
    }

    std::vector<Bytes> get()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return results;
    }

private:
    void add(const Bytes& bytes)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            results.push_back(bytes);
        }
        arrived.notify_all();
    }

    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<Bytes> results;
    CorvaneNerith::Connection connection;
    CorvaneNerith::Connection connectionV2;
};

struct PacingCase
{
    const char* name;
    PingRate rate;
    std::chrono::milliseconds period;
    std::size_t answers;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PacingCase.
void PrintTo(const PacingCase& pacing, std::ostream* out)
{
    *out << pacing.name;
}

class SimulatedSonarPacing : public ::testing::TestWithParam<PacingCase>
{
};

// Paced like a device, the sonar answers a channel that fires after every ping result no faster than the rate the
// fire messages ask for: the n-th answer comes n - 1 periods after the first at the earliest.
TEST_P(SimulatedSonarPacing, AnswersNoFasterThanThePingRateAskedFor)
{
    SimulatedSonar sonar;
    sonar.setPacing(true);
    DeviceInfo device;
    device.ip = sonar.getIdentity().address;
    device.serialNumber = sonar.getIdentity().serialNumber;
    OperationParameters parameters;
    parameters.pingRate = GetParam().rate;
    // The channel is given a pointer to the parameters, which are declared first and so outlive
    // it.
    MainSocketThread channel(device, &parameters);
    // Declared after the channel, so it disconnects while the channel still exists.
    PingResults results(channel);

    // Started before the first ping, so delays on a busy machine can only lengthen the measured
    // time and never break the lower bound.
    const auto start = Clock::now();
    channel.ping();
    ASSERT_TRUE(results.waitFor(GetParam().answers));
    EXPECT_GE(Clock::now() - start, (GetParam().answers - 1) * GetParam().period);
    channel.setPingOnReceive(false);
}

// The lower bounds are 8 * 25 = 200 ms, 3 * 100 = 300 ms and 1 * 500 = 500 ms.
INSTANTIATE_TEST_SUITE_P(Rates, SimulatedSonarPacing,
    ::testing::Values(PacingCase {"Code2At40Hz", PingRate::Rate40Hz, 25ms, 9},
        PacingCase {"Code0At10Hz", PingRate::Rate10Hz, 100ms, 4},
        PacingCase {"Code4At2Hz", PingRate::Rate2Hz, 500ms, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// The scene moves from ping to ping, and 4-bit samples keep the high four bits of each 8-bit sample.
TEST(SimulatedSonarImages, SceneSamplesArriveAsMadeAt8And4Bits)
{
    for (const std::uint8_t bits : {8, 4}) {
        // As an int, because a std::uint8_t would be printed as a character.
        SCOPED_TRACE(int {bits});
        // A new sonar for each depth, so the scene starts again at ping 0 and delivered[0] matches
        // it.
        SimulatedSonar sonar;
        sonar.setImageSize(33, 21);
        sonar.setSampleSize(bits);
        sonar.setPingPattern(SimulatedSonar::PingPattern::Scene);
        DeviceInfo device;
        device.ip = sonar.getIdentity().address;
        OperationParameters parameters;
        MainSocketThread channel(device, &parameters);
        PingResults results(channel);
        channel.ping();
        ASSERT_TRUE(results.waitFor(2));
        channel.setPingOnReceive(false);

        const auto delivered = results.get();
        for (std::uint32_t ping = 0; ping < 2; ++ping) {
            const auto samples = MessageParsing::parseSimplePingResult(delivered[ping]).image.getData();
            // 33 * 21 = 693 samples is an odd number: at two samples per byte they take 347 bytes,
            // which unpack to 694.
            ASSERT_EQ(samples.size(), bits == 8 ? 33u * 21u : 33u * 21u + 1) << "4 bits: the last byte's padding";
            auto expected = Testing::makeSonarScene(33, 21, ping);
            for (std::size_t i = 0; i < expected.size(); ++i) {
                // At 4 bits 0xAB arrives as 0xA0. The loop runs over the expected samples, so the
                // padding is not compared.
                ASSERT_EQ(samples[i], bits == 8 ? expected[i] : expected[i] & 0xF0) << i;
            }
        }
        // If both scenes were equal, the comparison above couldn't show that the scene moves.
        EXPECT_NE(Testing::makeSonarScene(33, 21, 0), Testing::makeSonarScene(33, 21, 1));
    }
}

// The program of its own, as a user starts it: its status is heard by discovery, the connection manager connects to
// it, and it answers with images; SIGTERM ends it cleanly.
TEST(SimulatedSonarProgram, IsDiscoveredConnectedAndImagesUntilTerminated)
{
    const std::string program = CN_SIMULATED_SONAR_PROGRAM;
    std::vector<std::string> arguments
        = {program, "--serial", "33100", "--address", "127.0.0.5", "--image", "64x50", "--broadcast-interval", "100"};
    std::vector<char*> argv;
    for (auto& argument : arguments) {
        // Points into the strings of `arguments`, which must stay unchanged until the spawn; the
        // list has to end with a null pointer.
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ), 0) << program;

    Utilities::ConnectionManager manager;
    manager.startListening();
    std::unique_ptr<TalvexSonar> sonar;
    // Expectations rather than assertions from here to the kill: a fatal failure would return
    // early and leave the child running.
    EXPECT_TRUE(eventually([&] { return manager.getVisibleSonars().count(33100) > 0; }, 10s));
    const auto listed = manager.getVisibleSonars();
    if (listed.count(33100) > 0) {
        EXPECT_EQ(listed.at(33100).ip, "127.0.0.5");
        EXPECT_TRUE(listed.at(33100).available);
        sonar = manager.getSonar(33100);
    }
    if (sonar) {
        SonarEvents events(*sonar);
        sonar->beginImaging(TalvexSonar::PingControl::Automatic);
        EXPECT_TRUE(events.waitFor(SonarEvents::NewImage, 5, 10s));
        EXPECT_TRUE(events.waitFor(SonarEvents::NewAttitude, 5)) << "version-2 ping results by default";
        sonar.reset();
    } else {
        ADD_FAILURE() << "no sonar from the connection manager";
    }

    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    int status = 0;
    // WNOHANG returns at once while the child runs, so the call can be polled. This check is the
    // one that catches a child that doesn't end, as `status` then still holds 0.
    EXPECT_TRUE(eventually([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, 10s));
    // Death by the signal itself doesn't count as an exit, so the program has to handle SIGTERM
    // and return 0.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(SimulatedSonarProgram, ExplainsItsOptionsAndRefusesWrongOnes)
{
    const auto runAndRead = [](const std::string& arguments, int& exitStatus) {
        // popen reads standard output alone, so error messages are redirected into it. The shell
        // splits the arguments at spaces.
        const std::string command = std::string(CN_SIMULATED_SONAR_PROGRAM) + " " + arguments + " 2>&1";
        FILE* output = ::popen(command.c_str(), "r");
        std::string text;
        char buffer[4096];
        while (output && std::fgets(buffer, sizeof buffer, output)) {
            text += buffer;
        }
        const int status = output ? ::pclose(output) : -1;
        // Gives -1 if the program couldn't be run or was ended by a signal, which matches neither
        // expected status.
        exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return text;
    };
    int status = -1;
    const std::string help = runAndRead("--help", status);
    EXPECT_EQ(status, 0);
    for (const char* option :
        {"--serial", "--model", "--address", "--ping-version", "--sample-depth", "--image", "--pattern", "--no-pacing",
            "--silence-at", "--silence-for", "SIGUSR1", "--refuse-connections", "--fault", "SIGTERM"}) {
        EXPECT_NE(help.find(option), std::string::npos) << option;
    }
    struct Wrong
    {
        const char* arguments;
        const char* complaint;
    };
    // Each wrong call must exit with 2 and mention the given fragment; the rest of the message is
    // free to change.
    for (const Wrong& wrong :
        {Wrong {"--bogus", "Unknown option \"--bogus\""}, Wrong {"--address 192.168.1.10", "127.0.0.0/8"},
            Wrong {"--sample-depth 12", "8 or 4"}, Wrong {"--image 0x10", "at least one beam"},
            Wrong {"--serial", "needs a value"}, Wrong {"--fault sometimes", "garbage, oversize-length"}}) {
        SCOPED_TRACE(wrong.arguments);
        const std::string text = runAndRead(wrong.arguments, status);
        EXPECT_EQ(status, 2);
        EXPECT_NE(text.find(wrong.complaint), std::string::npos) << text;
    }
}

} // namespace
