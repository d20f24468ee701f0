// Images reach the GUI thread as the latest one only, however fast a sonar or a player brings them and however long
// the GUI thread is busy: live pings with the readings of their own ping, played frames with every frame still
// announced as played, and a sonar flooding the channel with large pings while a recording runs. Meant for
// ThreadSanitizer as much as for the outcome.
#include "app/Controller/ChannelHandOver.h"
#include "app/Controller/MainController.h"
#include "app/Controller/PlaybackFrames.h"
#include "app/testing/RecordingAccess.h"
#include "app/testing/SonarLogFiles.h"
#include "app/tests/network/LiveSonarFixture.h"
#include "core/testing/Eventually.h"
#include "core/testing/TemporaryFolder.h"
#include "talvex/MessageParsing/ParsingFunctions.h"
#include "talvex/testing/PingResultWriter.h"

#include <QCoreApplication>
#include <atomic>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

using namespace CorvaneNerith::TalvexLumora;
using namespace CorvaneNerith::TalvexLumora::NetworkTesting;
using CorvaneNerith::Testing::eventually;
namespace Talvex = CorvaneNerith::Talvex;
namespace TalvexTesting = CorvaneNerith::Talvex::Testing;
using TalvexTesting::PingLayout;

namespace {

// What the GUI thread was told, in order.
struct Told
{
    std::vector<double> imageRanges;
    std::vector<float> pitches;
    std::vector<double> temperatures;
    std::vector<int> framesPlayed;
    std::vector<std::int64_t> logTimes;
    std::vector<std::string> order;

    explicit Told(MainController& controller)
    {
        QObject::connect(&controller, &MainController::newImage, &controller, [this](const Talvex::TalvexImage& i) {
            imageRanges.push_back(i.getRange());
            order.push_back("image");
        });
        QObject::connect(&controller, &MainController::newAttitude, &controller,
            [this](const CorvaneNerith::DataProcessing::Orientation::Attitude& a) {
                pitches.push_back(a.pitch);
                order.push_back("attitude");
            });
        QObject::connect(&controller, &MainController::newEnvironmentalConditions, &controller,
            [this](const Talvex::EnvironmentalConditions& c) {
                temperatures.push_back(c.temperature);
                order.push_back("conditions");
            });
        QObject::connect(&controller, &MainController::framePlayed, &controller, [this](int frame, int) {
            framesPlayed.push_back(frame);
            order.push_back("frame");
        });
        QObject::connect(&controller, &MainController::currentLogTime, &controller, [this](std::int64_t time) {
            logTimes.push_back(time);
            order.push_back("time");
        });
    }
};

// Ping `number` of a version-2 sonar: range, pitch and water temperature all tell which ping it is.
std::vector<std::byte> numberedPing(int number)
{
    auto content = TalvexTesting::makePingContent(PingLayout::Version2, 16, 8);
    content.range = 1.0 + number;
    content.pitch = number;
    content.temperatureCelsius = number;
    return TalvexTesting::writePingResult(PingLayout::Version2, content);
}

TEST(ImageHandOverTest, LivePingsPutWhileTheGuiThreadIsBusyArriveAsTheLatestWithTheirOwnReadings)
{
    MainController controller;
    Told told(controller);
    int shown = 0;
    ChannelHandOver handOver(controller, [&] { ++shown; });
    const Talvex::SonarCapabilities bothSensors {true, true};

    // The channel thread hands over 100 pings while the GUI thread takes none.
    std::thread channel([&] {
        for (int number = 0; number < 100; ++number) {
            const auto message = numberedPing(number);
            handOver.takeImage(Talvex::MessageParsing::parseSimplePingResultV2(message).image);
            handOver.takeMessage(message, bothSensors);
        }
    });
    channel.join();
    EXPECT_TRUE(handOver.isPingWaiting());
    QCoreApplication::processEvents();

    EXPECT_EQ(told.imageRanges, std::vector<double>({100.0}));
    EXPECT_EQ(told.pitches, std::vector<float>({99.0f}));
    ASSERT_EQ(told.temperatures.size(), 1u);
    EXPECT_DOUBLE_EQ(told.temperatures[0], 99.0 + 273.15);
    EXPECT_EQ(told.order, std::vector<std::string>({"image", "attitude", "conditions"}));
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(handOver.isPingWaiting());

    // Without the sensors, the readings go as not measured, still with their image.
    std::thread unequipped([&] {
        const auto message = numberedPing(7);
        handOver.takeImage(Talvex::MessageParsing::parseSimplePingResultV2(message).image);
        handOver.takeMessage(message, Talvex::SonarCapabilities {false, false});
    });
    unequipped.join();
    QCoreApplication::processEvents();
    ASSERT_EQ(told.pitches.size(), 2u);
    EXPECT_TRUE(std::isnan(told.pitches[1]));
    EXPECT_EQ(told.imageRanges.back(), 8.0);

    // What still waits when the sonar is disconnected never reaches the window.
    std::thread late([&] {
        const auto message = numberedPing(200);
        handOver.takeImage(Talvex::MessageParsing::parseSimplePingResultV2(message).image);
        handOver.takeMessage(message, bothSensors);
    });
    late.join();
    Q_EMIT controller.disconnectedFromSonar();
    QCoreApplication::processEvents();
    EXPECT_EQ(told.imageRanges.size(), 2u);
    EXPECT_EQ(shown, 2);
}

TEST(ImageHandOverTest, NetworkRepliesPutWhileTheGuiThreadIsBusyArriveAsTheLatest)
{
    MainController controller;
    std::vector<std::string> addresses;
    QObject::connect(&controller, &MainController::newNetworkConfig, &controller,
        [&](bool, const std::string& address, const std::string&) { addresses.push_back(address); });
    ChannelHandOver handOver(controller, [] {});
    std::thread channel([&] {
        for (int i = 1; i <= 50; ++i) {
            handOver.takeNetworkConfig(false, "10.0.0." + std::to_string(i), "255.0.0.0");
        }
    });
    channel.join();
    QCoreApplication::processEvents();
    EXPECT_EQ(addresses, std::vector<std::string>({"10.0.0.50"}));
}

CorvaneNerith::Logging::DataEntry playedEntry(int frame)
{
    CorvaneNerith::Logging::DataEntry entry;
    entry.entryId = frame + 1;
    entry.type = 0;
    entry.payload = Testing::makePingMessage(PingLayout::Version1, static_cast<std::uint32_t>(frame));
    entry.timestamp = 1700000000000 + frame;
    return entry;
}

// The player reads frames faster than the GUI thread takes them: the latest frame's image goes to the window, and
// every frame is still announced as played, in order, up to the number kept for one hand-over.
TEST(ImageHandOverTest, FramesPlayedWhileTheGuiThreadIsBusyShowTheLatestAndAnnounceTheOthersAsPlayed)
{
    const struct
    {
        const char* what;
        int frames;
    } cases[] = {
        {"fewer frames than are kept", 100},
        {"more frames than are kept", 300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MainController controller;
        Told told(controller);
        PlaybackFrames frames(controller);
        std::thread player([&] {
            for (int frame = 0; frame < c.frames; ++frame) {
                frames.handleFrame(frame, playedEntry(frame));
            }
        });
        player.join();
        EXPECT_TRUE(frames.isFrameWaiting());
        QCoreApplication::processEvents();

        const int last = c.frames - 1;
        EXPECT_EQ(told.imageRanges, std::vector<double>({1.0 + last / 10.0}));
        EXPECT_EQ(told.logTimes, std::vector<std::int64_t>({1700000000000 + last}));
        const int announced = std::min(c.frames, static_cast<int>(PlaybackFrames::maxOvertakenFrames) + 1);
        std::vector<int> expected;
        for (int frame = c.frames - announced; frame <= last; ++frame) {
            expected.push_back(frame);
        }
        EXPECT_EQ(told.framesPlayed, expected);
        // The last frame's readings go with its image; a version-1 ping's attitude is told as not measured.
        ASSERT_GE(told.order.size(), 5u);
        EXPECT_EQ(std::vector<std::string>(told.order.end() - 5, told.order.end()),
            std::vector<std::string>({"image", "attitude", "conditions", "frame", "time"}));

        // A seek runs on the GUI thread: its frame is shown before it returns.
        frames.handleFrame(5, playedEntry(5));
        EXPECT_EQ(told.imageRanges.back(), 1.5);
        EXPECT_EQ(told.framesPlayed.back(), 5);
        EXPECT_EQ(frames.getShownFrame(), 5);
    }
}

// The number of the simulated sonar's ramp ping an image shows, modulo 256. Its first range line holds
// (beam + 7n) modulo 256 (SimulatedSonar::getSample), of which 4-bit samples keep the high four bits: the first
// sample's high bits and the beam where they first change give 7n; 183 is 7's inverse modulo 256.
std::uint32_t rampPingNumber(const Talvex::TalvexImage& image)
{
    const std::vector<std::uint8_t>& samples = image.getData();
    const std::uint32_t high = samples[0] & 0xF0;
    std::uint32_t change = 16;
    for (std::uint32_t beam = 1; beam < 16 && beam < image.getWidth(); ++beam) {
        if ((samples[beam] & 0xF0) != high) {
            change = beam;
            break;
        }
    }
    return (183u * (high | ((16 - change) & 0x0F))) & 0xFF;
}

// A sonar answers every fire message at once with a large ping while the GUI thread does not take events and a
// recording runs. Once the GUI thread is free again the first image it gets is the latest the sonar sent, not one of
// those that came meanwhile, and the recording has every ping it accepted.
TEST(ImageHandOverTest, ASonarFloodingTheChannelWhileTheGuiThreadIsBusyLeavesOnlyTheLatestImageWaiting)
{
    const struct
    {
        const char* what;
        std::uint16_t beams;
        std::uint16_t rangeLines;
        std::uint8_t sampleBits;
    } cases[] = {
        {"small 8-bit pings", 64, 50, 8},
        {"large 4-bit pings", 1024, 2048, 4},
    };
    std::uint32_t serialNumber = 37001;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CorvaneNerith::Testing::TemporaryFolder folder;
        SimulatedSonar sonar(makeIdentity(serialNumber));
        sonar.setImageSize(c.beams, c.rangeLines);
        sonar.setSampleSize(c.sampleBits);
        sonar.startBroadcasting(20ms);
        auto controller = makeFastController();
        controller->setLogLocation(folder.getPath().string());
        controller->setLogCompression(false);
        VisibleSonarMap visible;
        QObject::connect(controller.get(), &MainController::newVisibleSonarsList, controller.get(),
            [&](const VisibleSonarMap& list) { visible = list; });
        // Each image shown: its ping's number and how many pings the sonar had sent by then.
        std::vector<std::pair<std::uint32_t, std::uint32_t>> shown;
        QObject::connect(
            controller.get(), &MainController::newImage, controller.get(), [&](const Talvex::TalvexImage& image) {
                shown.emplace_back(rampPingNumber(image), sonar.getAnswerCount());
            });
        // Every ping the recording accepts, counted on the channel thread.
        std::atomic<int> accepted {0};
        Testing::RecordingAccess::observeWrites(*controller, [&](std::chrono::nanoseconds) { ++accepted; });
        controller->startListening();
        ASSERT_TRUE(waitUntil([&] { return visible.count(serialNumber) > 0; }));
        controller->connectToSonar(serialNumber);
        ASSERT_TRUE(waitUntil([&] { return !shown.empty(); }));
        controller->startLogging();

        // The GUI thread is held busy while the sonar sends 30 more pings.
        const std::uint32_t start = sonar.getAnswerCount();
        ASSERT_TRUE(eventually([&] { return sonar.getAnswerCount() >= start + 30; }, 60s));
        const std::size_t before = shown.size();
        QCoreApplication::processEvents();
        ASSERT_GT(shown.size(), before);
        // Only a ping or two may be on their way between the sonar and the hand-over; any other one shown was left
        // waiting while the GUI thread was busy.
        for (std::size_t i = before; i < shown.size(); ++i) {
            const auto [number, sent] = shown[i];
            EXPECT_LE(((sent - 1) - number) & 0xFF, 4u) << "ping " << number << " shown after " << sent << " sent";
        }

        // Disconnecting ends the recording, with every ping it accepted written.
        controller->disconnectFromSonar();
        EXPECT_GE(accepted.load(), 30);
        const std::string file = Testing::findOnlyLogFile(folder.getPath().string());
        EXPECT_EQ(Testing::querySql(file, "SELECT COUNT(*) FROM data"), std::to_string(accepted.load()));
        ++serialNumber;
    }
}

} // namespace
