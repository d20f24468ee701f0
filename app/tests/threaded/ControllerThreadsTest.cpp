// The controller's work on the sonar library's threads (images, raw messages and the data-rate count on the channel
// thread, discovery and status on the status thread) against the GUI thread connecting, changing parameters,
// disconnecting and destroying the controller while images flow. Meant for ThreadSanitizer as much as for the
// outcome.
#include "app/Controller/MainController.h"
#include "app/tests/network/LiveSonarFixture.h"

#include <atomic>
#include <gtest/gtest.h>

using namespace CorvaneNerith::TalvexLumora;
using namespace CorvaneNerith::TalvexLumora::NetworkTesting;

namespace {

TEST(ControllerThreadsTest, ConnectingChangingAndDisconnectingWhileImagesFlow)
{
    SimulatedSonar sonar(makeIdentity(32001));
    sonar.startBroadcasting(20ms);
    auto controller = makeFastController();
    VisibleSonarMap visible;
    QObject::connect(controller.get(), &MainController::newVisibleSonarsList, controller.get(),
        [&](const VisibleSonarMap& list) { visible = list; });
    // Counted where the controller emits them: handed over from the channel thread and emitted on the GUI thread.
    std::atomic<int> images {0};
    std::atomic<int> rates {0};
    QObject::connect(
        controller.get(), &MainController::newImage, controller.get(), [&] { ++images; }, Qt::DirectConnection);
    QObject::connect(
        controller.get(), &MainController::newDataRate, controller.get(), [&] { ++rates; }, Qt::DirectConnection);
    controller->startListening();
    ASSERT_TRUE(waitUntil([&] { return visible.count(32001) > 0; }));

    for (int round = 0; round < 5; ++round) {
        controller->connectToSonar(32001);
        const int before = images.load();
        ASSERT_TRUE(waitUntil([&] { return images.load() >= before + 3; })) << "round " << round;
        controller->setRange(5.0 + round);
        controller->setBandwidthLimit(static_cast<uint8_t>(50 + round));
        controller->disconnectFromSonar();
        ASSERT_TRUE(sonar.waitForDisconnection());
    }

    // Destroyed while imaging: the channel and status threads are told to stop and joined. The data rate comes once
    // a second of a connection, so this one lasts until it has come.
    controller->connectToSonar(32001);
    const int before = images.load();
    ASSERT_TRUE(waitUntil([&] { return images.load() >= before + 3; }));
    EXPECT_TRUE(waitUntil([&] { return rates.load() >= 1; }));
    controller.reset();
    EXPECT_TRUE(sonar.waitForDisconnection());
}

} // namespace
