#pragma once

#include "app/Application/Notices.h"
#include "app/Controller/ChannelHandOver.h"
#include "app/Controller/ImageArrivalWatch.h"
#include "app/Controller/LiveDataRate.h"
#include "app/Controller/VisibleSonarsInbox.h"
#include "app/SonarLog/ControllerTypes.h"

#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace CorvaneNerith::Talvex::Utilities {
class ConnectionManager;
}

namespace CorvaneNerith::TalvexLumora {

class MainController;

// The controller's live sonar: discovery and auto-connect, connecting (subscriptions, saved parameters, imaging),
// the sonar's events as the controller's signals and status toasts, the operator's sonar settings, and
// disconnecting (saving the parameters when the operator wants that).
//
// Every operation runs on the GUI thread. The subscriptions to the sonar run on the sonar library's threads and
// only emit the controller's signals (status events), hand the pings and network-configuration replies over to the
// GUI thread (the latest only: a sonar that sends faster than the window takes them piles nothing up), count the
// data rate (read and told on the GUI thread while the sonar is connected), and ask the GUI thread to take down the
// insufficient-power toast; everything that touches a toast or a box runs on the GUI thread. So newImage,
// newAttitude, newEnvironmentalConditions, newNetworkConfig and newDataRate are emitted on the GUI thread.
class LiveSonar
{
public:
    // Subscriptions are made through the controller's observer base, so the controller's destruction ends them.
    LiveSonar(MainController& controller, Talvex::Utilities::ConnectionManager& connectionManager);
    ~LiveSonar();
    LiveSonar(const LiveSonar&) = delete;
    LiveSonar& operator=(const LiveSonar&) = delete;

    // Passes the lists of visible sonars that discovery announces on its thread to the GUI thread, where the latest
    // one is emitted as newVisibleSonarsList: at once after a quiet spell, otherwise no sooner than
    // `visibleSonarsInterval` after the one before. Lists that come faster are overtaken, never queued up.
    void subscribeToDiscovery();
    void startListening();
    // Auto-connect, for the list being emitted (other lists connect nothing). `otherwiseOccupied`: a log file is open
    // or on its way, or another request is being carried out; nothing connects by itself then, and a sonar that
    // appeared alone meanwhile is not taken later either.
    void handleNewVisibleSonarsList(const VisibleSonarMap& list, bool otherwiseOccupied);

    // Connecting comes in two steps. The first opens the sonar's channel on a thread of its own while the event loop
    // turns without user input, and gives the sonar, or null when none was opened (the serial number is not listed,
    // the sonar refused, or it did not answer within the library's time limit); it announces nothing. The second
    // takes an opened sonar as the connected one (none may be connected then) and announces it: connectedToSonar
    // and the sonar's details, then imaging with the saved parameters, then "Connected!".
    std::unique_ptr<Talvex::TalvexSonar> openSonar(std::uint32_t serialNumber);
    void takeSonar(std::unique_ptr<Talvex::TalvexSonar> opened);
    // Without a connected sonar: nothing, and false.
    bool disconnectFromSonar();
    bool isConnected() const;
    // The connected sonar, or null.
    Talvex::TalvexSonar* getSonar() const;

    void temperatureStatusChanged(Talvex::TemperatureStatus status);
    void pausedInSsbl(Talvex::SsblPauseReason reason);
    void handleSonarOffline();
    void handleSonarReconnected();
    void handleTransmitCircuitFailure();

    // Setters for the connected sonar; without one they do nothing. The sonar's parameter rules decide what it takes
    // (ParameterRules): a range, gain or gamma beyond its limits is brought within them; a frequency the
    // model does not offer and a ping-rate code outside 0 to 4 are ignored.
    void setRange(double range);
    void setGain(double gain);
    void setFrequency(Talvex::Frequency frequency);
    void setGamma(int gamma);
    void setGainAssist(bool enabled);
    void setGainBoost(bool enabled);
    void setFullBeams(bool enabled);
    void setPingRate(int pingRate);
    // Addresses the sonar cannot take are refused with an error toast that says why; nothing is sent then.
    void setNetworkConfig(bool dhcpEnabled, const std::string& ipAddress, const std::string& subnetMask);
    // Kept for every sonar connected later, and given to the connected one.
    void setBandwidthLimit(std::uint8_t limit);
    void setEnvironmentParams(double speedOfSound, double salinity);

    // Ends the subscriptions to the connected sonar: once it returns, none of its handlers runs any more.
    void dropSubscriptions();

private:
    // GUI thread: emits the latest list discovery announced.
    void deliverVisibleSonars();
    void subscribe(Talvex::TalvexSonar& sonar);
    void announceConnection(const Talvex::TalvexSonar& sonar);
    void applySavedParameters(Talvex::TalvexSonar& sonar);
    // On the channel thread, for every image.
    void takeDownPowerSupplyToastOnImage();

    // Often enough for an operator watching the list, seldom enough that hundreds of sonars cost the window little.
    static constexpr std::chrono::milliseconds visibleSonarsInterval {100};

    MainController& controller;
    Talvex::Utilities::ConnectionManager& connectionManager;
    VisibleSonarsInbox visibleSonars;
    std::chrono::steady_clock::time_point lastVisibleSonarsDelivery {};
    QTimer visibleSonarsDelay;
    // While the latest list is emitted: the sonar that appeared alone since the list before.
    std::optional<std::uint32_t> appearedAlone;
    std::unique_ptr<Talvex::TalvexSonar> sonar;
    ImageArrivalWatch imageArrivals {controller};
    ChannelHandOver channelHandOver {controller, [this] { imageArrivals.imageShown(); }};
    LiveDataRate dataRate {controller};
    std::uint8_t bandwidthLimit = 100;
    double speedOfSound = 0.0;
    double salinity = 0.0;
    std::function<void()> disconnectSonarSignals;

    Notices::RememberedToast tooHotToast;
    Notices::RememberedToast overheatedToast;
    Notices::RememberedToast powerSupplyToast;
    Notices::RememberedToast sonarOfflineToast;
    // The channel thread may not look at toasts: it learns from this number (0: none) whether an
    // insufficient-power toast is up, and hands the number of the one it saw to the GUI thread to take down.
    std::atomic<std::uint64_t> powerSupplyToastShown {0};
    std::uint64_t powerSupplyToastCount = 0;
};

} // namespace CorvaneNerith::TalvexLumora
