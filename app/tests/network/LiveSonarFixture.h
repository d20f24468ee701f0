#pragma once

#include "app/Controller/MainController.h"
#include "app/testing/AppTestSupport.h"
#include "app/testing/SignalLog.h"
#include "gui/testing/EventLoopWait.h"
#include "talvex/ConnectionManager.h"
#include "talvex/testing/SimulatedSonar.h"
#include "talvex/testing/TimingAccess.h"

#include <chrono>
#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <string>

// The program running with simulated sonars on loopback. Discovery ticks every 100 ms and counts a sonar lost after
// 1 s of silence, so that losses and reconnections take a moment instead of seconds; the sonars broadcast every
// 50 ms.
namespace CorvaneNerith::TalvexLumora::NetworkTesting {

using namespace std::chrono_literals;
using GUI::Testing::waitUntil;
using Talvex::Testing::SimulatedSonar;

constexpr std::uint16_t fireType = 21;
constexpr std::uint16_t networkConfigType = 85;
constexpr std::uint16_t dualFrequencyModel = 1032; // R38w: 1-120 m at 750 kHz, 0.3-40 m at 1200 kHz
constexpr std::uint16_t singleFrequencyModel = 1041; // R14e: 1-200 m at 375 kHz

inline SimulatedSonar::Identity makeIdentity(std::uint32_t serialNumber, const std::string& address = "127.0.0.1",
    std::uint16_t modelNumber = dualFrequencyModel)
{
    SimulatedSonar::Identity identity;
    identity.serialNumber = serialNumber;
    identity.address = address;
    identity.modelNumber = modelNumber;
    return identity;
}

// Status-word bits as the sonar broadcasts them.
constexpr std::uint32_t temperatureStatus(std::uint32_t status)
{
    return status << 14;
}
constexpr std::uint32_t pausedFor(std::uint32_t reason)
{
    return 1u | (reason << 3);
}
constexpr std::uint32_t transmitFailureBit = 1u << 16;

// The fire message the sonar last received once `count` more have come: a fire message built before a setter ran may
// still be on its way, the one after it carries the change.
inline SimulatedSonar::FireRequest nextFire(SimulatedSonar& sonar, std::size_t count = 2)
{
    sonar.clearReceivedMessages();
    EXPECT_TRUE(sonar.waitForMessages(count, fireType));
    const auto fires = sonar.getReceivedMessages(fireType);
    return fires.empty() ? SimulatedSonar::FireRequest() : fires.back().getFireRequest();
}

inline std::unique_ptr<MainController> makeFastController()
{
    Talvex::Status::StatusSocketThread::Timing timing;
    timing.tickInterval = 100ms;
    timing.silenceLimit = 1s;
    return std::make_unique<MainController>(Talvex::Testing::TimingAccess::makeConnectionManager(timing));
}

class LiveSonarTest : public ::testing::Test
{
protected:
    LiveSonarTest()
        : program(makeFastController())
        , controller(program.getController())
        , window(program.getWindow())
        , log(controller)
    {
        QObject::connect(&controller, &MainController::newVisibleSonarsList, &window,
            [this](const VisibleSonarMap& list) { visible = list; });
    }

    // A sonar that broadcasts its status, once the program lists it.
    std::unique_ptr<SimulatedSonar> startSonar(const SimulatedSonar::Identity& identity)
    {
        auto sonar = std::make_unique<SimulatedSonar>(identity);
        sonar->startBroadcasting(50ms);
        EXPECT_TRUE(waitUntil([&] { return visible.count(identity.serialNumber) > 0; }))
            << "sonar " << identity.serialNumber << " never listed";
        return sonar;
    }

    bool isListed(std::uint32_t serialNumber) const { return visible.count(serialNumber) > 0; }

    void connectTo(const SimulatedSonar& sonar)
    {
        controller.connectToSonar(sonar.getIdentity().serialNumber);
        ASSERT_TRUE(sonar.waitForConnections(1));
    }

    bool waitForToast(const QString& text)
    {
        return waitUntil([&] { return Testing::isToastShown(window, text); });
    }
    bool waitForToastGone(const QString& text)
    {
        return waitUntil([&] { return !Testing::isToastShown(window, text); });
    }

    // Written on the GUI thread by every list the program delivers, also by one still on its way when a test ends:
    // the program's end runs its event loop once more. Declared before the program, so that it goes after it.
    VisibleSonarMap visible;
    Testing::RunningProgram program;
    MainController& controller;
    LumoraWindow& window;
    Testing::SignalLog log;
};

} // namespace CorvaneNerith::TalvexLumora::NetworkTesting
