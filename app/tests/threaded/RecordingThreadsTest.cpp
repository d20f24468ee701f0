// The recording written from the sonar's channel thread while the GUI thread starts, stops, bookmarks and
// disconnects. Meant for ThreadSanitizer as much as for the outcome: every file stays whole and holds each ping once.
#include "app/Controller/MainController.h"
#include "app/SonarLog/SonarEntries.h"
#include "app/testing/SonarLogFiles.h"
#include "app/tests/network/LiveSonarFixture.h"
#include "core/testing/TemporaryFolder.h"

#include <atomic>
#include <filesystem>
#include <gtest/gtest.h>

using namespace CorvaneNerith::TalvexLumora;
using namespace CorvaneNerith::TalvexLumora::NetworkTesting;

namespace {

constexpr int pingRate40Hz = 2;

// The run of ping numbers in a file, told by each image's first sample (7 x the number, modulo 256).
bool holdsEachPingOnce(const std::string& path)
{
    const auto entries = Testing::readAllEntries(path);
    int previous = -1;
    for (const auto& entry : entries) {
        const auto reading = SonarEntries::readEntry(entry);
        const int number = static_cast<int>((183u * reading.image->getData().at(0)) % 256u);
        if (previous >= 0 && number != (previous + 1) % 256) {
            return false;
        }
        previous = number;
    }
    return true;
}

TEST(RecordingThreadsTest, StartingStoppingBookmarkingAndDisconnectingWhilePingsArrive)
{
    SimulatedSonar sonar(makeIdentity(33001));
    sonar.setPacing(true);
    sonar.startBroadcasting(20ms);
    CorvaneNerith::Testing::TemporaryFolder folder;
    auto controller = makeFastController();
    VisibleSonarMap visible;
    QObject::connect(controller.get(), &MainController::newVisibleSonarsList, controller.get(),
        [&](const VisibleSonarMap& list) { visible = list; });
    std::atomic<int> images {0};
    QObject::connect(
        controller.get(), &MainController::newImage, controller.get(), [&] { ++images; }, Qt::DirectConnection);
    controller->setLogCompression(true);
    controller->startListening();
    ASSERT_TRUE(waitUntil([&] { return visible.count(33001) > 0; }));

    int recordings = 0;
    for (int round = 0; round < 6; ++round) {
        const auto location = folder.getPath() / std::to_string(round);
        std::filesystem::create_directory(location);
        controller->setLogLocation(location.string());
        controller->connectToSonar(33001);
        controller->setPingRate(pingRate40Hz);
        controller->startLogging();
        ++recordings;
        ASSERT_TRUE(waitUntil([&] { return controller->getLastEntryID() >= 3; })) << "round " << round;
        controller->addBookmark(controller->getLastEntryID(), "mark", "");
        controller->setLogCompression(round % 2 == 0);
        // Stopped by the slot, or by the disconnection.
        if (round % 2 == 0) {
            controller->stopLogging();
        }
        controller->disconnectFromSonar();
        ASSERT_TRUE(sonar.waitForDisconnection());
    }

    // Destroyed while recording: the writes end before the file closes.
    const auto last = folder.getPath() / "last";
    std::filesystem::create_directory(last);
    controller->setLogLocation(last.string());
    controller->connectToSonar(33001);
    controller->setPingRate(pingRate40Hz);
    controller->startLogging();
    ASSERT_TRUE(waitUntil([&] { return controller->getLastEntryID() >= 3; }));
    controller.reset();

    for (const auto& item : std::filesystem::recursive_directory_iterator(folder.getPath())) {
        if (item.path().extension() == ".talvex") {
            EXPECT_EQ(Testing::querySql(item.path().string(), "PRAGMA integrity_check;"), "ok") << item.path();
            EXPECT_TRUE(holdsEachPingOnce(item.path().string())) << item.path();
            --recordings;
        }
    }
    EXPECT_EQ(recordings, -1) << "one file per recording";
}

} // namespace
