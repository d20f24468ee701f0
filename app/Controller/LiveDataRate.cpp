#include "app/Controller/LiveDataRate.h"

#include "app/Controller/MainController.h"

namespace CorvaneNerith::TalvexLumora {

LiveDataRate::LiveDataRate(MainController& controller)
    : controller(controller)
{
    readings.setInterval(readingInterval);
    // The timer as context: the connections end with this object. The sonar's events come queued from its threads;
    // connecting and disconnecting are on the GUI thread.
    QObject::connect(&readings, &QTimer::timeout, &readings, [this] { read(); });
    QObject::connect(&controller, &MainController::connectedToSonar, &readings, [this] { start(); });
    QObject::connect(&controller, &MainController::sonarReconnected, &readings, [this] { start(); });
    QObject::connect(&controller, &MainController::sonarOffline, &readings, [this] { stop(); });
    QObject::connect(&controller, &MainController::disconnectedFromSonar, &readings, [this] { stop(); });
}

void LiveDataRate::count(std::size_t messageBytes) noexcept
{
    meter.count(messageBytes);
}

void LiveDataRate::start()
{
    meter.restart();
    readings.start();
}

void LiveDataRate::stop()
{
    readings.stop();
}

void LiveDataRate::read()
{
    if (const auto rate = meter.read()) {
        Q_EMIT controller.newDataRate(*rate);
    }
}

} // namespace CorvaneNerith::TalvexLumora
