// Connecting to a sonar keeps the window answering: the sonar's channel is opened on a thread of its own while the
// event loop turns, and what is asked for meanwhile is ignored (another sonar, a file) or carried out once the
// connection is made (the window's close). Against simulated sonars that accept, refuse or leave the attempt
// unanswered.
#include "app/testing/SonarLogFiles.h"
#include "app/tests/WindowTestSupport.h"
#include "app/tests/network/LiveSonarFixture.h"
#include "core/testing/TemporaryFolder.h"

#include <QEvent>
#include <functional>

using namespace CorvaneNerith::TalvexLumora;
using namespace CorvaneNerith::TalvexLumora::NetworkTesting;
using CorvaneNerith::Talvex::Testing::PingLayout;

namespace {

using ConnectingTest = LiveSonarTest;

// Notes each paint of the watched widget.
class PaintWatch : public QObject
{
public:
    PaintWatch(QWidget& widget, std::function<void()> painted)
        : painted(std::move(painted))
    {
        widget.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            painted();
        }
        return false;
    }

private:
    std::function<void()> painted;
};

struct UnreachableCase
{
    const char* name;
    SimulatedSonar::Listening listening;
    bool waitsForTheTimeLimit;
};

void PrintTo(const UnreachableCase& unreachable, std::ostream* out)
{
    *out << unreachable.name;
}

class ConnectingToAnUnreachableSonar : public LiveSonarTest, public ::testing::WithParamInterface<UnreachableCase>
{
};

// While the attempt lasts, calls queued before it run and the window is drawn; then "Failed to connect.", and nothing
// is left half made: the window stays at home, no request is under way, and the sonar accepting again connects.
TEST_P(ConnectingToAnUnreachableSonar, TheWindowGoesOnAnsweringThenTheConnectionFails)
{
    auto sonar = std::make_unique<SimulatedSonar>(makeIdentity(30801), GetParam().listening);
    sonar->startBroadcasting(50ms);
    ASSERT_TRUE(waitUntil([&] { return isListed(30801); }));
    QStringList order;
    QObject::connect(&controller, &MainController::connectionFailed, &window, [&] { order << "connectionFailed"; });
    QMetaObject::invokeMethod(
        &window,
        [&] {
            order << "queued call";
            window.update();
        },
        Qt::QueuedConnection);
    bool paintedWhileConnecting = false;
    const PaintWatch watch(window, [&] {
        if (controller.hasRequestUnderWay()) {
            paintedWhileConnecting = true;
        }
    });
    log.clear();

    controller.connectToSonar(30801);

    EXPECT_EQ(order, (QStringList {"queued call", "connectionFailed"}));
    if (GetParam().waitsForTheTimeLimit) {
        EXPECT_TRUE(paintedWhileConnecting) << "the window was not drawn during the attempt";
    }
    EXPECT_EQ(log.count("connectionFailed"), 1);
    EXPECT_EQ(log.count("connectedToSonar"), 0);
    EXPECT_TRUE(Testing::isToastShown(window, "Failed to connect."));
    EXPECT_EQ(window.getMode(), Home);
    EXPECT_FALSE(controller.hasRequestUnderWay());
    EXPECT_EQ(sonar->getConnectionCount(), 0u);

    sonar->setListening(SimulatedSonar::Listening::Accept);
    controller.connectToSonar(30801);
    ASSERT_TRUE(sonar->waitForConnections(1));
    EXPECT_EQ(window.getMode(), Live);
    EXPECT_EQ(log.count("connectedToSonar"), 1);
}

INSTANTIATE_TEST_SUITE_P(Sonars, ConnectingToAnUnreachableSonar,
    ::testing::Values(UnreachableCase {"Refusing", SimulatedSonar::Listening::RefuseConnections, false},
        UnreachableCase {"LeavingAttemptsUnanswered", SimulatedSonar::Listening::DropConnectionAttempts, true}),
    [](const auto& info) { return std::string(info.param.name); });

// What is asked for while a sonar is being connected: calls queued before the connection runs while it is made.
// Another sonar or a file is ignored (the operator's input waits anyway); the window's close, or a disconnection,
// is carried out once the sonar is there. With a file open, the file still goes first.
TEST_F(ConnectingTest, RequestsWhileConnectingAreIgnoredOrCarriedOutAfterwards)
{
    const CorvaneNerith::Testing::TemporaryFolder folder("lumora-connecting");
    const std::string recording = folder.pathOf("recording.talvex");
    {
        Testing::LogFileBuilder builder(recording);
        const auto source = builder.addSource(CN_LogDataSourceType_Sonar, "Talvex R14e", 1234u, 1041);
        for (int i = 0; i < 5; ++i) {
            builder.addEntry(source, 0, Testing::makePingMessage(PingLayout::Version1, i), 1700000000000 + i * 100);
        }
    }
    const auto sonar = startSonar(makeIdentity(30811));
    const auto other = startSonar(makeIdentity(30812, "127.0.0.2"));

    const struct
    {
        const char* name;
        bool fileOpen;
        std::function<void()> request;
        Mode after;
        QStringList announced; // of these, in this order
    } cases[] = {
        {"another sonar", false, [&] { controller.connectToSonar(30812); }, Live, {"connectedToSonar"}},
        {"a file", false, [&] { controller.openLogFile(recording); }, Live, {"connectedToSonar"}},
        {"a disconnection", false, [&] { controller.disconnectFromSonar(); }, Home,
            {"connectedToSonar", "disconnectedFromSonar"}},
        {"the window's close", false, [&] { window.close(); }, Home, {"connectedToSonar", "disconnectedFromSonar"}},
        {"the window's close, a file open", true, [&] { window.close(); }, Home,
            {"logFileClosed", "connectedToSonar", "disconnectedFromSonar"}},
    };
    const QStringList watched {"connectedToSonar", "disconnectedFromSonar", "logFileOpened", "logFileClosed"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.fileOpen) {
            controller.openLogFile(recording);
            ASSERT_EQ(window.getMode(), Playback);
        }
        const std::size_t connections = sonar->getConnectionCount();
        log.clear();
        QMetaObject::invokeMethod(&window, c.request, Qt::QueuedConnection);

        controller.connectToSonar(30811);

        QStringList announced;
        for (const QString& name : log.getNames()) {
            if (watched.contains(name)) {
                announced << name;
            }
        }
        EXPECT_EQ(announced, c.announced);
        EXPECT_EQ(window.getMode(), c.after);
        EXPECT_EQ(sonar->getConnectionCount(), connections + 1);
        EXPECT_EQ(other->getConnectionCount(), 0u);
        if (c.after == Home) {
            EXPECT_TRUE(sonar->waitForDisconnection());
        }
        controller.disconnectFromSonar();
        window.show();
    }
}

} // namespace
