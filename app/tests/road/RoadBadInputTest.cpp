// Bad input met on the operator's road: a log folder from the settings file that is no folder, and a sonar whose
// main channel sends bytes that are no ping result. Each is told plainly or got over, and the program stays usable.
#include "app/testing/SonarLogFiles.h"
#include "app/tests/road/RoadFixture.h"

#include <QSignalSpy>
#include <filesystem>
#include <ostream>

using namespace CorvaneNerith::TalvexLumora;
using namespace CorvaneNerith::TalvexLumora::RoadTesting;

namespace {

const QString badSaveLocation = "Bad Save Location";
const QString badLogLocation
    = "The save location for log files is not valid, this may be because the specified folder has been moved or "
      "deleted. Log file recording functionality will be unavailable until the save location is updated, this can "
      "be done in the settings panel.";

struct BadFolderCase
{
    const char* name;
    const char* location; // below the test's folder
    bool isFile;
};

void PrintTo(const BadFolderCase& folder, std::ostream* out)
{
    *out << folder.name;
}

class BadLogFolderRoad : public RoadTest, public ::testing::WithParamInterface<BadFolderCase>
{
protected:
    void SetUp() override { startProgram({{"GeneralSettings/logLocation", badLocation()}}); }

    QString badLocation() const
    {
        const std::filesystem::path path = folder.getPath() / GetParam().location;
        if (GetParam().isFile) {
            Testing::writeFileBytes(path.string(), Testing::Bytes(1));
        }
        return QString::fromStdString(path.string());
    }
};

// The box is shown, nothing is written anywhere, and the sonar stays connected and imaging.
TEST_P(BadLogFolderRoad, RecordingIsRefusedWithTheBoxAndTheSonarGoesOn)
{
    const auto sonar = startSonar(40201);
    pickFromList(*sonar);
    ASSERT_TRUE(waitUntil([&] { return window().getMode() == Live; }));
    Testing::SignalLog log(controller());

    Testing::ModalDialogAnswer answer(badSaveLocation, badLogLocation, QMessageBox::Ok);
    controller().startLogging();

    EXPECT_TRUE(answer.isAnswered());
    EXPECT_EQ(log.count("loggingStarted"), 0);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.getPath()), {}), GetParam().isFile ? 1 : 0);
    EXPECT_TRUE(waitUntil([&] { return log.count("newImage") > 2; })) << "imaging stopped";
    EXPECT_EQ(window().getMode(), Live);
    click("disconnectButton");
    EXPECT_TRUE(waitUntil([&] { return window().getMode() == Home; }));
}

INSTANTIATE_TEST_SUITE_P(Road, BadLogFolderRoad,
    ::testing::Values(BadFolderCase {"missing", "gone/deeper", false}, BadFolderCase {"a file", "file", true}),
    Testing::CaseName());

struct ChannelFaultCase
{
    const char* name;
    SimulatedSonar::Misbehaviour misbehaviour;
};

void PrintTo(const ChannelFaultCase& fault, std::ostream* out)
{
    *out << fault.name;
}

class ChannelFaultRoad : public RoadTest, public ::testing::WithParamInterface<ChannelFaultCase>
{
protected:
    void SetUp() override { startProgram(); }
};

// A spoilt answer is dropped without taking the program down: the channel fires again, pings come whole and in
// order, and the operator can let the sonar go and connect to it again.
TEST_P(ChannelFaultRoad, ASpoiltAnswerIsGotOverAndTheSonarCanBeConnectedAgain)
{
    const auto sonar = startSonar(40301);
    pickFromList(*sonar);
    ASSERT_TRUE(waitUntil([&] { return window().getMode() == Live; }));
    Testing::SignalLog log(controller());
    ASSERT_TRUE(waitUntil([&] { return log.count("newImage") > 2; }));

    sonar->setMisbehaviour(GetParam().misbehaviour, 2);
    const std::uint32_t spoiltFrom = sonar->getAnswerCount();
    const int before = log.count("newImage");
    QSignalSpy images(&controller(), &MainController::newImage);
    // The two spoilt answers take a re-fire each; the pings after them arrive.
    ASSERT_TRUE(waitUntil(
        [&] { return sonar->getAnswerCount() > spoiltFrom + 4 && log.count("newImage") > before + 2; }, 10000))
        << "imaging did not resume";
    EXPECT_EQ(window().getMode(), Live);
    for (const auto& image : images) {
        const auto shown = image[0].value<CorvaneNerith::Talvex::TalvexImage>();
        EXPECT_EQ(shown.getData().size(), 64u * 100u) << "an image of the wrong size was shown";
    }

    click("disconnectButton");
    ASSERT_TRUE(waitUntil([&] { return window().getMode() == Home; }));
    ASSERT_TRUE(sonar->waitForDisconnection());
    pickFromList(*sonar);
    ASSERT_TRUE(sonar->waitForConnections(2));
    EXPECT_TRUE(waitUntil([&] { return window().getMode() == Live; }));
    const int again = log.count("newImage");
    EXPECT_TRUE(waitUntil([&] { return log.count("newImage") > again + 2; }));
}

INSTANTIATE_TEST_SUITE_P(Road, ChannelFaultRoad,
    ::testing::Values(ChannelFaultCase {"garbage", SimulatedSonar::Misbehaviour::GarbageBeforeMessage},
        ChannelFaultCase {"oversize length", SimulatedSonar::Misbehaviour::SpoiltLength},
        ChannelFaultCase {"huge header", SimulatedSonar::Misbehaviour::HugePayloadHeader},
        ChannelFaultCase {"truncated", SimulatedSonar::Misbehaviour::TruncatedMessage}),
    Testing::CaseName());

} // namespace

namespace {

using RefusingSonarRoad = RoadTest;

// A sonar that refuses the connection is reported and left; the program stays at home, and the same sonar picked
// again once it accepts is connected.
TEST_F(RefusingSonarRoad, ARefusedConnectionIsReportedAndTheSonarCanBePickedAgain)
{
    startProgram();
    const auto sonar = startSonar(40401);
    sonar->setListening(SimulatedSonar::Listening::RefuseConnections);
    Testing::SignalLog log(controller());

    pickFromList(*sonar);
    ASSERT_TRUE(waitUntil([&] { return log.count("connectionFailed") == 1; }));
    EXPECT_TRUE(waitForToast("Failed to connect."));
    EXPECT_EQ(window().getMode(), Home);
    EXPECT_TRUE(window().windowTitle().isEmpty());

    sonar->setListening(SimulatedSonar::Listening::Accept);
    pickFromList(*sonar);
    ASSERT_TRUE(sonar->waitForConnections(1));
    ASSERT_TRUE(waitForToast("Connected!"));
    EXPECT_TRUE(waitUntil([&] { return log.count("newImage") > 2; }));
}

} // namespace
