#pragma once

#include "talvex/Attitude.h"
#include "talvex/EnvironmentalConditions.h"
#include "talvex/Observer.h"
#include "talvex/Signal.h"
#include "talvex/SonarRecords.h"
#include "talvex/TalvexExport.h"
#include "talvex/TalvexImage.h"
#include "talvex/TalvexTypes.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace CorvaneNerith::Talvex {

namespace Status {
class StatusSocketThread;
}

// One connected sonar. Constructing it opens the main channel to the sonar; destroying it disconnects.
//
// It keeps the operation parameters that every fire message carries (setters only store; the next fire message
// carries the values), reads the sonar's own status broadcasts for temperature, environment, pause and hardware
// faults, and watches the connection: when the sonar's broadcasts stop for the listener's silence limit (3 s), or
// its channel fails while they still arrive, the next tick of the listener reports `connectionLost` and closes the
// channel; once broadcasts arrive again, a later tick reopens the channel to the same address and restarts imaging
// (`initialParameters`, then `reconnected`), or reports `reconnectFailed` and tries again on a later tick. Closing
// and reopening run on a connector thread of the sonar's own, so that the status listener, which discovery and every
// other sonar share, never waits for a connection attempt (up to 2.1 s) or a lingering close; the watchdog takes no
// step while one runs. A ping result whose image is not the size its beams, range lines and sample size declare is
// dropped like one the parser refuses.
//
// Threads: the owner's thread constructs and destroys the sonar and calls its operations; ping results and
// network-configuration replies are notified on the channel's thread; status events and `connectionLost` on the
// status listener's thread; a reconnection's `initialParameters`, `reconnected` and `reconnectFailed` on the
// connector thread. Notifications are emitted without any of the sonar's locks held, so subscribers may call the
// getters. A subscriber must not destroy the sonar, and the sonar must be destroyed before the status listener it
// uses. Destruction waits for a running status handler or watchdog and for a reconnection in progress (a connection
// attempt ends within 2.1 s), then for the channel's thread: never destroy the sonar while holding a lock that one
// of its subscribers takes.
class CN_TALVEX_EXPORT TalvexSonar : public Observer
{
public:
    // The records of SonarRecords.h, under the names the sonar's users know them by.
    using PingControl = Talvex::PingControl;
    using OperationParameters = Talvex::OperationParameters;
    using DeviceInfo = Talvex::DeviceInfo;

    Signal<const OperationParameters&> initialParameters; // beginImaging, on the caller's thread
    Signal<const TalvexImage&> newImage; // every ping result
    Signal<const DataProcessing::Orientation::Attitude&> newAttitude; // every version-2 ping result, after the image
    Signal<bool, const std::string&, const std::string&> newNetworkConfig; // DHCP, address, mask: the sonar's reply
    // The whole ping-result message, type 35, and the layout it was read with (1 or 2), after image and attitude.
    Signal<const std::vector<std::byte>&, MessageType, int> newRawMessage;
    Signal<SsblPauseReason> pausedInSsbl; // the sonar paused itself for reason 0 or 6
    Signal<TemperatureStatus> temperatureStatusChanged;
    Signal<double> newInternalTemperature; // kelvin, every own status broadcast
    Signal<EnvironmentalConditions> newEnvironmentalConditions; // every own status broadcast; salinity 0
    Signal<> transmitCircuitFailure; // at most once per object
    Signal<> connectionLost;
    Signal<> reconnected;
    Signal<> reconnectFailed;

    // Opens the main channel to `device.ip` (waiting up to 2.1 s; a refusal ends at once) and subscribes to
    // `statusListener` for the sonar's status and the watchdog. Throws ConnectionError when the channel does not open,
    // leaving nothing running; at once, without trying, for an address no sonar can have (0.0.0.0/8, multicast,
    // reserved), since a connection to 0.0.0.0 would reach this computer. Without a listener there are no status
    // notifications and no watchdog.
    TalvexSonar(DeviceInfo device, const Status::StatusSocketThread* statusListener);
    ~TalvexSonar() override;

    // Subscribers and the channels hold the sonar's address.
    TalvexSonar(const TalvexSonar&) = delete;
    TalvexSonar& operator=(const TalvexSonar&) = delete;

    // Every setter holds to ParameterRules, so that each fire message carries only what the sonar can take: a
    // quantity is brought within its limits, a code that names nothing or a choice the model does not offer is
    // refused and the value stays as it was.
    //
    // Clamped to the limits of the current frequency in the model table: below the minimum (or not a number) gives
    // the minimum, above the maximum the maximum. A change of frequency brings the range within the new limits.
    void setRange(double metres);
    double getRange() const;
    void setGain(double percent);
    double getGain() const;
    void setFrequency(Frequency frequency);
    Frequency getFrequency() const;
    void setPingRate(PingRate pingRate);
    PingRate getPingRate() const;
    // Any byte: it goes into the fire message as given (the default 255 until a caller sets one).
    void setBandwidth(std::uint8_t bandwidth);
    std::uint8_t getBandwidth() const;
    void setLowPowerMode(bool enabled);
    void setGamma(std::uint8_t gamma);
    std::uint8_t getGamma() const;
    void setGainAssist(bool enabled);
    bool gainAssistIsEnabled() const;
    void setGainBoost(bool enabled);
    bool gainBoostIsEnabled() const;
    void setFullBeams(bool enabled);
    bool fullBeamsIsEnabled() const;
    // Kept for the application; never sent to the sonar. A speed of sound that water cannot have is refused.
    void setEnvironment(double speedOfSound, double salinity);
    double getSpeedOfSound() const;
    double getSalinity() const;

    // From the device record as it was when the sonar was made.
    std::uint32_t getSerialNumber() const;
    ModelNumber getModelNumber() const;
    const ModelSpec& getSpec() const;
    std::string getIP() const;
    std::string getSubnetMask() const;
    std::string getFirmwareVersion() const;
    SonarCapabilities getCapabilities() const;

    // Emits `initialParameters` with the parameters now in force, then, while the channel is open, asks the sonar
    // for its network configuration and, with Automatic, sends the first fire message and one after every ping
    // result. The watchdog repeats this with the same control after a reconnection. When a subscriber of
    // `initialParameters` throws, the channel steps are still taken and the exception then reaches the caller.
    void beginImaging(PingControl control);
    // Sends one fire message now (nothing while the channel is closed).
    void ping();
    // Asks the sonar to take a new network configuration; its reply arrives through `newNetworkConfig`. Address and
    // mask are dotted texts. Throws what DottedQuadValue throws for a text it cannot read, and, with DHCP off,
    // std::invalid_argument carrying the reason of AddressRules::checkFixedNetworkConfiguration for a configuration
    // the sonar could not take; nothing is sent then. Nothing is sent while the channel is closed.
    void setNetworkConfiguration(bool dhcp, const std::string& address, const std::string& mask);

private:
    class TalvexSonarPrivate;
    std::unique_ptr<TalvexSonarPrivate> d;
};

} // namespace CorvaneNerith::Talvex
