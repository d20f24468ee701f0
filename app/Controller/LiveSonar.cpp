/*
 * Manages the one connected sonar from discovery to disconnection, and passes its events on as the
 * controller's signals. Discovery lists go through an inbox and are delivered at a limited pace; a
 * delivery may lead to an automatic connection. A connection is made in two steps, openSonar and
 * then takeSonar, which announces the sonar, subscribes to it, configures it and starts imaging.
 * Images, ping messages and network settings go through channelHandOver, the other events straight
 * to controller signals. Disconnecting undoes this in reverse, with the subscriptions dropped
 * first.
 */
#include "app/Controller/LiveSonar.h"

#include "app/Application/OffGuiThread.h"
#include "app/Controller/AutoConnect.h"
#include "app/Controller/MainController.h"
#include "app/Controller/SavedSonarParameters.h"
#include "app/Settings/SettingsFile.h"
#include "app/Settings/SettingsGroup.h"
#include "app/Settings/SettingsValues.h"
#include "talvex/ConnectionManager.h"
#include "talvex/ParameterRules.h"

#include <QDebug>
#include <exception>
#include <stdexcept>
#include <utility>
#include <vector>

namespace CorvaneNerith::TalvexLumora {

using Notices::Toast;
using Talvex::TalvexSonar;

namespace {

namespace Text {
const char* const connected = "Connected!";
const char* const sonarLost = "The sonar has been disconnected. Reconnect to continue operation.";
const char* const reconnectFailed = "Failed to reconnect to the sonar.";
const char* const tooHot = "The sonar is getting too hot.";
const char* const overheated
    = "The sonar has overheated, it will no longer function until the temperature has dropped.";
const char* const insufficientPower = "Insufficient power supply - power-cycle the sonar to continue.";
const char* const transmitFailureTitle = "Transmit Circuit Failure";
const char* const transmitFailure = "Critical! Internal hardware failure.";
const char* const networkRefused = "The network settings were not sent to the sonar: ";
const char* const notDottedDecimal = "the address and the subnet mask must be four numbers separated by dots.";
} // namespace Text

// Read as the settings panel reads it, so that a hand-edited value means the same whichever of the two reads first.
bool readGeneralFlag(const Settings::FlagKey& key)
{
    const auto settings = Settings::openSettingsFile();
    return Settings::SettingsGroup(*settings, key.group).read(key);
}

} // namespace

LiveSonar::LiveSonar(MainController& controller, Talvex::Utilities::ConnectionManager& connectionManager)
    : controller(controller)
    , connectionManager(connectionManager)
{
    visibleSonarsDelay.setSingleShot(true);
    // A coarse timer may fire somewhat early, and the delivery would then find itself not yet due
    // and have to wait again.
    visibleSonarsDelay.setTimerType(Qt::PreciseTimer);
    QObject::connect(&visibleSonarsDelay, &QTimer::timeout, [this] { deliverVisibleSonars(); });
}

void LiveSonar::subscribeToDiscovery()
{
    controller.connectLambda(connectionManager.visibleSonarsChanged, [this](const VisibleSonarMap& list) {
        // The inbox answers true when a delivery has to be asked for. Lists that come while one is
        // still outstanding only update the inbox, so the event queue does not fill up with
        // requests.
        if (visibleSonars.put(list)) {
            // The controller as context: a request still queued when the controller goes is dropped with it.
            QMetaObject::invokeMethod(
                &controller, [this] { deliverVisibleSonars(); }, Qt::QueuedConnection);
        }
    });
}

void LiveSonar::deliverVisibleSonars()
{
    // Until then the list stays in the inbox, so discovery asks for no further delivery.
    const auto now = std::chrono::steady_clock::now();
    // Deliveries are at least visibleSonarsInterval apart, however often the list changes. A list
    // that comes too early is left to the timer, which is started once and not pushed back by
    // later lists.
    const auto due = lastVisibleSonarsDelivery + visibleSonarsInterval;
    if (now < due) {
        if (!visibleSonarsDelay.isActive()) {
            // Rounded up, because 12.3 ms cut to 12 ms would end before the delivery is due.
            visibleSonarsDelay.start(std::chrono::ceil<std::chrono::milliseconds>(due - now));
        }
        return;
    }
    // Empty when an earlier delivery already took the list.
    auto delivery = visibleSonars.take();
    if (!delivery) {
        return;
    }
    lastVisibleSonarsDelivery = now;
    // The controller's own handler is the first receiver, called at once: it takes the sonar for auto-connect.
    appearedAlone = delivery->appearedAlone;
    Q_EMIT controller.newVisibleSonarsList(std::move(delivery->list));
    // Valid only during the signal above. Clearing it keeps a sonar that the handler did not take
    // from being connected to on a later call.
    appearedAlone.reset();
}

LiveSonar::~LiveSonar()
{
    // The subscribed handlers capture this object, so they must be disconnected before its members
    // go.
    dropSubscriptions();
}

void LiveSonar::startListening()
{
    connectionManager.startListening();
}

void LiveSonar::handleNewVisibleSonarsList(const VisibleSonarMap& list, bool otherwiseOccupied)
{
    // The exchange uses up the sonar that appeared alone, so one appearance leads to at most one
    // attempt. The setting is passed as a function, so the settings file is opened only if the
    // decision asks for it.
    const auto serialNumber
        = getAutoConnectSonar(isConnected() || otherwiseOccupied, std::exchange(appearedAlone, std::nullopt), list,
            [] { return readGeneralFlag(Settings::GeneralSettings::autoConnect); });
    if (serialNumber) {
        controller.connectToSonar(*serialNumber);
    }
}

std::unique_ptr<TalvexSonar> LiveSonar::openSonar(std::uint32_t serialNumber)
{
    // Stays null when the attempt throws, which is how the caller learns of the failure. The
    // lambda below writes to it by reference, so the call must not return before that work has
    // ended.
    std::unique_ptr<TalvexSonar> opened;
    try {
        // A sonar that does not answer holds the attempt for the library's whole time limit: the window goes on
        // being drawn meanwhile.
        runOffGuiThread([&] { opened = connectionManager.getSonar(serialNumber); });
    } catch (const std::exception& failure) {
        qWarning() << "Connecting to sonar" << serialNumber << "failed:" << failure.what();
    }
    return opened;
}

void LiveSonar::takeSonar(std::unique_ptr<TalvexSonar> opened)
{
    // Taking a second sonar would replace the first without dropping its subscriptions, so
    // disconnectFromSonar has to come first.
    if (opened == nullptr || sonar != nullptr) {
        throw std::logic_error("Only an opened sonar is taken, and only while none is connected.");
    }
    sonar = std::move(opened);
    // The order matters. Announcing before subscribing keeps events of the new sonar from reaching
    // the controller ahead of connectedToSonar. Subscribing before configuring means that events
    // raised by the settings are heard. Imaging begins last, after the limits and saved parameters
    // have been handed over.
    announceConnection(*sonar);
    subscribe(*sonar);
    sonar->setBandwidth(bandwidthLimit);
    sonar->setEnvironment(speedOfSound, salinity);
    applySavedParameters(*sonar);
    sonar->beginImaging(TalvexSonar::PingControl::Automatic);
    Notices::showToast(Toast::Success, QString::fromUtf8(Text::connected), Notices::resultToastMs);
}

void LiveSonar::announceConnection(const TalvexSonar& connected)
{
    Q_EMIT controller.connectedToSonar();
    Q_EMIT controller.sonarDetails(
        connected.getSerialNumber(), connected.getSpec().name, connected.getIP(), connected.getSubnetMask());
    Q_EMIT controller.sonarSpec(connected.getSpec());
    Q_EMIT controller.newFirmwareVersion(connected.getFirmwareVersion());
    Q_EMIT controller.newSonarCapabilities(connected.getCapabilities());
    // This signal and the next clear what an earlier connection may have left showing, a hardware
    // failure or a pause.
    Q_EMIT controller.newTransmitCircuitFailure(false);
    Q_EMIT controller.newSsblPauseReason(false, Talvex::SsblPauseReason::None);
}

void LiveSonar::subscribe(TalvexSonar& connected)
{
    MainController& c = controller;
    // Each connection is kept, because dropSubscriptions has to end all of them together. A
    // subscription added here without being pushed to this list would outlive the disconnection.
    std::vector<Connection> connections;
    connections.push_back(c.connectLambda(connected.newImage, [this](const Talvex::TalvexImage& image) {
        channelHandOver.takeImage(image);
        takeDownPowerSupplyToastOnImage();
    }));
    // The image goes to the window with the readings of its own ping, as a recording keeps them, so that playing the
    // recording shows what was shown live. Every message counts for the data rate, read on the GUI thread while this
    // connection lasts.
    connections.push_back(c.connectLambda(connected.newRawMessage,
        [this, capabilities = connected.getCapabilities()](
            const std::vector<std::byte>& message, Talvex::MessageType type, int) {
            // The capabilities were copied into the handler when it was subscribed, so handling a
            // message does not have to ask the sonar for them.
            if (type == Talvex::MessageType::PingResult) {
                channelHandOver.takeMessage(message, capabilities);
            }
            dataRate.count(message.size());
        }));
    connections.push_back(
        c.connectLambda(connected.initialParameters, [this](const TalvexSonar::OperationParameters& parameters) {
            Q_EMIT controller.initialSonarParameters(parameters);
        }));
    connections.push_back(c.connectLambda(
        connected.newNetworkConfig, [this](bool dhcp, const std::string& address, const std::string& mask) {
            channelHandOver.takeNetworkConfig(dhcp, address, mask);
        }));
    connections.push_back(c.connectLambda(connected.temperatureStatusChanged,
        [this](Talvex::TemperatureStatus status) { Q_EMIT controller.newTemperatureStatus(status); }));
    connections.push_back(c.connectLambda(
        connected.newInternalTemperature, [this](double kelvin) { Q_EMIT controller.newInternalTemperature(kelvin); }));
    connections.push_back(
        c.connectLambda(connected.transmitCircuitFailure, [this] { Q_EMIT controller.transmitCircuitFailure(); }));
    // Only the start of a pause is passed on; the matching false is sent when a sonar is
    // connected.
    connections.push_back(c.connectLambda(connected.pausedInSsbl,
        [this](Talvex::SsblPauseReason reason) { Q_EMIT controller.newSsblPauseReason(true, reason); }));
    connections.push_back(c.connectLambda(connected.connectionLost, [this] { Q_EMIT controller.sonarOffline(); }));
    connections.push_back(c.connectLambda(connected.reconnected, [this] { Q_EMIT controller.sonarReconnected(); }));
    connections.push_back(
        c.connectLambda(connected.reconnectFailed, [this] { Q_EMIT controller.sonarReconnectFailed(); }));

    // The closure owns the connections. While it is set there are subscriptions to end, which is
    // what dropSubscriptions tests.
    disconnectSonarSignals = [connections = std::move(connections)] {
        for (const Connection& connection : connections) {
            connection.disconnect();
        }
    };
}

void LiveSonar::applySavedParameters(TalvexSonar& connected)
{
    const auto settings = Settings::openSettingsFile();
    // Looked up by serial number, so each sonar gets its own values back. Without a saved set,
    // nothing is applied.
    if (const auto saved = SavedSonarParameters::read(*settings, connected.getSerialNumber())) {
        saved->applyTo(connected);
    }
}

bool LiveSonar::disconnectFromSonar()
{
    // The result tells the caller whether there was a sonar to disconnect; without one no signal
    // is sent.
    if (sonar == nullptr) {
        return false;
    }
    // Ended before the sonar is torn down, so that its closing events do not reach the window as a
    // loss or a late image.
    dropSubscriptions();
    if (readGeneralFlag(Settings::GeneralSettings::saveSonarParams)) {
        const auto settings = Settings::openSettingsFile();
        // The values are taken from the sonar object itself, so this has to come before the reset
        // below.
        SavedSonarParameters::write(*settings, *sonar);
    }
    sonar.reset();
    // Sent after the reset, so a receiver that asks isConnected gets false and one that opens
    // another sonar can have it taken.
    Q_EMIT controller.disconnectedFromSonar();
    return true;
}

bool LiveSonar::isConnected() const
{
    return sonar != nullptr;
}

TalvexSonar* LiveSonar::getSonar() const
{
    return sonar.get();
}

void LiveSonar::dropSubscriptions()
{
    if (disconnectSonarSignals) {
        disconnectSonarSignals();
        // Cleared so that a second call does nothing, as when the destructor runs after a
        // disconnection.
        disconnectSonarSignals = nullptr;
    }
}

void LiveSonar::temperatureStatusChanged(Talvex::TemperatureStatus status)
{
    // The two toasts replace each other: each case shows its own and takes down the other, so the
    // default case has only one to dismiss.
    switch (status) {
    case Talvex::TemperatureStatus::OverheatWarning:
        tooHotToast.show(Toast::Warning, QString::fromUtf8(Text::tooHot));
        overheatedToast.dismiss();
        break;
    case Talvex::TemperatureStatus::Overheated:
        overheatedToast.show(Toast::Error, QString::fromUtf8(Text::overheated));
        tooHotToast.dismiss();
        break;
    default:
        if (overheatedToast.isShown()) {
            overheatedToast.dismiss();
        } else {
            tooHotToast.dismiss();
        }
        break;
    }
}

void LiveSonar::pausedInSsbl(Talvex::SsblPauseReason reason)
{
    // Other reasons raise no toast here.
    if (reason != Talvex::SsblPauseReason::Brownout) {
        return;
    }
    powerSupplyToast.show(Toast::Error, QString::fromUtf8(Text::insufficientPower));
    // Each toast shown gets a new number, and 0 means that none is up. The number is how the image
    // handler, on the sonar's thread, tells the GUI thread which toast it means.
    powerSupplyToastShown.store(powerSupplyToast.isShown() ? ++powerSupplyToastCount : 0);
}

void LiveSonar::takeDownPowerSupplyToastOnImage()
{
    // The exchange lets only the first image after a toast queue a request; the images that follow
    // read 0 and return at once.
    const std::uint64_t shown = powerSupplyToastShown.exchange(0);
    if (shown == 0) {
        return;
    }
    // The controller as context: a request still queued when the controller goes is dropped with it.
    QMetaObject::invokeMethod(
        &controller,
        [this, shown] {
            // A toast shown again since then is a newer pause, which the next image takes down.
            if (shown == powerSupplyToastCount) {
                // If toast 3 was up when the image came and a new pause has shown toast 4 since, 3
                // does not match 4 and the newer toast stays.
                powerSupplyToast.dismiss();
            }
        },
        Qt::QueuedConnection);
}

void LiveSonar::handleSonarOffline()
{
    sonarOfflineToast.show(Toast::Error, QString::fromUtf8(Text::sonarLost));
}

void LiveSonar::handleSonarReconnected()
{
    sonarOfflineToast.dismiss();
}

void LiveSonar::handleTransmitCircuitFailure()
{
    // Sent before the box, so that receivers do not have to wait for the operator to answer it.
    Q_EMIT controller.newTransmitCircuitFailure(true);
    Notices::showCriticalBox(QString::fromUtf8(Text::transmitFailureTitle), QString::fromUtf8(Text::transmitFailure));
}

void LiveSonar::setRange(double range)
{
    // Without a sonar the value is dropped, not kept for the next one. The same holds for the
    // setters that follow, down to the network settings; the bandwidth limit and the environment
    // are remembered.
    if (sonar != nullptr) {
        sonar->setRange(range);
    }
}

void LiveSonar::setGain(double gain)
{
    if (sonar != nullptr) {
        sonar->setGain(gain);
    }
}

void LiveSonar::setFrequency(Talvex::Frequency frequency)
{
    if (sonar != nullptr) {
        sonar->setFrequency(frequency);
    }
}

void LiveSonar::setGamma(int gamma)
{
    if (sonar != nullptr) {
        // The rule converts the panel's whole number into the value the sonar call takes.
        sonar->setGamma(Talvex::ParameterRules::gamma(gamma));
    }
}

void LiveSonar::setGainAssist(bool enabled)
{
    if (sonar != nullptr) {
        sonar->setGainAssist(enabled);
    }
}

void LiveSonar::setGainBoost(bool enabled)
{
    if (sonar != nullptr) {
        sonar->setGainBoost(enabled);
    }
}

void LiveSonar::setFullBeams(bool enabled)
{
    if (sonar != nullptr) {
        sonar->setFullBeams(enabled);
    }
}

void LiveSonar::setPingRate(int pingRate)
{
    // Empty for a rate that has no matching code, and then the sonar keeps its present rate.
    const auto code = Talvex::ParameterRules::toPingRate(pingRate);
    if (sonar != nullptr && code) {
        sonar->setPingRate(*code);
    }
}

void LiveSonar::setNetworkConfig(bool dhcpEnabled, const std::string& ipAddress, const std::string& subnetMask)
{
    if (sonar == nullptr) {
        return;
    }
    QString reason;
    try {
        // Returning straight after this call means that the toast at the end is reached only
        // through one of the two handlers.
        sonar->setNetworkConfiguration(dhcpEnabled, ipAddress, subnetMask);
        return;
    } catch (const std::invalid_argument& refusal) {
        // The dotted-quad reader names only the conversion that failed.
        reason = std::string(refusal.what()) == "stoul" ? QString::fromUtf8(Text::notDottedDecimal)
                                                        : QString::fromUtf8(refusal.what());
    } catch (const std::out_of_range&) {
        // std::stoul throws this for a number too large for its type, while text such as "abc"
        // ends in the handler above. Both give the operator the same explanation.
        reason = QString::fromUtf8(Text::notDottedDecimal);
    }
    Notices::showToast(Toast::Error, QString::fromUtf8(Text::networkRefused) + reason, Notices::untilClosed);
}

void LiveSonar::setBandwidthLimit(std::uint8_t limit)
{
    // Stored even when no sonar is connected, because takeSonar sends the stored limit to every
    // sonar it takes.
    bandwidthLimit = limit;
    if (sonar != nullptr) {
        sonar->setBandwidth(limit);
    }
}

void LiveSonar::setEnvironmentParams(double newSpeedOfSound, double newSalinity)
{
    // Kept for the same reason as the bandwidth limit. Both values are stored together, as
    // setEnvironment takes them as a pair.
    speedOfSound = newSpeedOfSound;
    salinity = newSalinity;
    if (sonar != nullptr) {
        sonar->setEnvironment(newSpeedOfSound, newSalinity);
    }
}

} // namespace CorvaneNerith::TalvexLumora
