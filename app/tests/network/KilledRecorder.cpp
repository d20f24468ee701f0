// A program that records a sonar through the controller until it is killed, for the tests that kill recordings.
//   lumora-killed-recorder <serial number> <log folder> <compress: 0 or 1> <ping-rate code>
// Once the sonar is listed it connects, asks for the ping rate and starts recording; then it writes
// "<steady-clock milliseconds> <pings accepted>" on a line of its own every 10 ms.
#include "app/Controller/MainController.h"

#include <QCoreApplication>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <string>

using namespace CorvaneNerith::TalvexLumora;

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s <serial number> <log folder> <compress: 0 or 1> <ping-rate code>\n", argv[0]);
        return 2;
    }
    const auto serialNumber = static_cast<std::uint32_t>(std::stoul(argv[1]));
    const int pingRate = std::stoi(argv[4]);
    QCoreApplication application(argc, argv);
    MainController controller;
    controller.setLogLocation(argv[2]);
    controller.setLogCompression(std::string(argv[3]) == "1");

    bool started = false;
    QObject::connect(&controller, &MainController::newVisibleSonarsList, &controller, [&](const VisibleSonarMap& list) {
        if (!started && list.count(serialNumber) > 0) {
            started = true;
            controller.connectToSonar(serialNumber);
            controller.setPingRate(pingRate);
            controller.startLogging();
        }
    });
    QTimer report;
    QObject::connect(&report, &QTimer::timeout, [&] {
        const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now().time_since_epoch());
        std::printf("%lld %d\n", static_cast<long long>(now.count()), controller.getLastEntryID());
        std::fflush(stdout);
    });
    report.start(10);
    controller.startListening();
    return QCoreApplication::exec();
}
