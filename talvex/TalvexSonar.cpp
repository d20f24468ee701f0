#include "talvex/TalvexSonar.h"

#include "core/CommonTypes.h"
#include "core/Units/Bar.h"
#include "core/Units/Celsius.h"
#include "talvex/AddressRules.h"
#include "talvex/ConnectionError.h"
#include "talvex/MainSocketThread.h"
#include "talvex/MessageParsing/ParsingFunctions.h"
#include "talvex/MessageParsing/PingResultExtent.h"
#include "talvex/ParameterRules.h"
#include "talvex/StatusSocketThread.h"
#include "talvex/TalvexStatusField.h"

#include <atomic>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>

namespace CorvaneNerith::Talvex {

namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::byte>;

} // namespace

class TalvexSonar::TalvexSonarPrivate
{
public:
    TalvexSonarPrivate(TalvexSonar& owner, DeviceInfo info, const Status::StatusSocketThread* statusListener)
        : q(owner)
        , device(std::move(info))
        , listener(statusListener)
        , silenceLimit(statusListener ? statusListener->getTiming().silenceLimit
                                      : Status::StatusSocketThread::Timing().silenceLimit)
    {
        if (AddressRules::isAddressNoSonarCanHave(device.ip)) {
            throw ConnectionError();
        }
        channel = openChannel();
    }

    ~TalvexSonarPrivate()
    {
        stopConnector();
        closeChannel();
    }

    TalvexSonarPrivate(const TalvexSonarPrivate&) = delete;
    TalvexSonarPrivate& operator=(const TalvexSonarPrivate&) = delete;

    OperationParameters copyParameters() const
    {
        std::lock_guard<std::mutex> lock(parametersMutex);
        return parameters;
    }

    template <typename Change> void changeParameters(Change change)
    {
        std::lock_guard<std::mutex> lock(parametersMutex);
        change(parameters);
    }

    template <typename Read> auto readParameters(Read read) const
    {
        std::lock_guard<std::mutex> lock(parametersMutex);
        return read(parameters);
    }

    void subscribeToListener()
    {
        if (!listener) {
            return;
        }
        statusConnection
            = q.connectLambda(listener->newStatusMessage, [this](Status::Message message) { handleStatus(message); });
        tickConnection = q.connectLambda(listener->tick, [this] { watchdog(); });
    }

    // Returns once neither the status handler nor the watchdog is running or will run again.
    void unsubscribeFromListener()
    {
        statusConnection.disconnect();
        tickConnection.disconnect();
    }

    // Emits initialParameters and takes the channel steps. Returns what a subscriber threw, for the caller to decide.
    std::exception_ptr startImaging(PingControl control)
    {
        pingControl = control;
        const OperationParameters current = copyParameters();
        std::exception_ptr failure;
        try {
            q.initialParameters(current);
        } catch (...) {
            failure = std::current_exception();
        }
        const bool automatic = control == PingControl::Automatic;
        std::lock_guard<std::mutex> lock(channelMutex);
        if (channel) {
            channel->setPingOnReceive(automatic);
            channel->requestNetworkConfig();
            if (automatic) {
                channel->ping();
            }
        }
        return failure;
    }

    template <typename Step> void withChannel(Step step)
    {
        std::lock_guard<std::mutex> lock(channelMutex);
        if (channel) {
            step(*channel);
        }
    }

    // Waits for the connector's job (a connection attempt ends within 2.1 s); no job starts afterwards, since the
    // watchdog has been unsubscribed before.
    void stopConnector()
    {
        ending = true;
        if (connector.joinable()) {
            connector.join();
        }
    }

    // Stops the channel's thread outside the lock, so that a running ping-result handler can finish.
    void closeChannel()
    {
        std::unique_ptr<MainSocketThread> closing;
        {
            std::lock_guard<std::mutex> lock(channelMutex);
            closing = std::move(channel);
        }
        closing.reset();
    }

    TalvexSonar& q;
    const DeviceInfo device;

private:
    std::unique_ptr<MainSocketThread> openChannel()
    {
        auto opened = std::make_unique<MainSocketThread>(device, [this] { return copyParameters(); });
        // These end with the channel, whose thread is the only one to emit them.
        opened->newSimplePingResult.connect([this](const Bytes& message) { deliverPingResult(message, 1); });
        opened->newSimplePingResultV2.connect([this](const Bytes& message) { deliverPingResult(message, 2); });
        opened->newNetworkConfigMessage.connect([this](const Bytes& message) { handleNetworkConfig(message); });
        return opened;
    }

    // Every ping result, of either layout, on the channel's thread: the image, the attitude of the version-2 layout,
    // then the raw bytes. A message the parser refuses, or whose image is not the size its beams, range lines and
    // sample size declare (a truncated or spliced image), is dropped.
    void deliverPingResult(const Bytes& message, int layoutVersion)
    {
        const MessageParsing::PingLayout& layout
            = layoutVersion == 2 ? MessageParsing::VersionTwoLayout : MessageParsing::VersionOneLayout;
        if (message.size() >= layout.fixedSize) {
            const auto extent = MessageParsing::readPingResultExtent(message.data(), layout);
            if (extent.imageSize != extent.getDeclaredImageSize()) {
                return;
            }
        }
        MessageParsing::PingResultV2 result;
        try {
            if (layoutVersion == 2) {
                result = MessageParsing::parseSimplePingResultV2(message);
            } else {
                MessageParsing::PingResult versionOne = MessageParsing::parseSimplePingResult(message);
                result.image = std::move(versionOne.image);
                result.conditions = versionOne.conditions;
            }
        } catch (const MessageParsing::BadlyFormedMessageError&) {
            return;
        }
        emitSafely(q.newImage, result.image);
        if (layoutVersion == 2) {
            emitSafely(q.newAttitude, result.attitude);
        }
        emitSafely(q.newRawMessage, message, MessageType::PingResult, layoutVersion);
    }

    void handleNetworkConfig(const Bytes& message)
    {
        MessageParsing::NetworkConfiguration configuration;
        try {
            configuration = MessageParsing::parseNetworkConfiguration(message);
        } catch (const MessageParsing::BadlyFormedMessageError&) {
            return;
        }
        emitSafely(q.newNetworkConfig, configuration.dhcp, DottedQuadValue(configuration.address, true).toString(false),
            DottedQuadValue(configuration.mask, true).toString(false));
    }

    // On the status thread, for every status datagram of every sonar.
    void handleStatus(const Status::Message& message)
    {
        if (message.getSerialNumber() != device.serialNumber) {
            return;
        }
        lastOwnStatus = Clock::now();
        const TalvexStatusField status(message.getStatusWord());

        const int masterStatus = status.getMasterStatus();
        if (masterStatus != lastMasterStatus) {
            lastMasterStatus = masterStatus;
            if (masterStatus == 1) {
                lastPauseReason = status.getPauseReason();
                if (lastPauseReason == SsblPauseReason::MagneticSwitch
                    || lastPauseReason == SsblPauseReason::Brownout) {
                    emitSafely(q.pausedInSsbl, lastPauseReason);
                }
            }
        }

        emitSafely(q.newInternalTemperature, celsius.toSI(message.getInternalTemperatureCelsius()));

        const TemperatureStatus temperatureStatus = status.getTemperatureStatus();
        if (temperatureStatus != lastTemperatureStatus) {
            lastTemperatureStatus = temperatureStatus;
            emitSafely(q.temperatureStatusChanged, temperatureStatus);
        }

        emitSafely(q.newEnvironmentalConditions,
            EnvironmentalConditions {
                bar.toSI(message.getPressureBar()), celsius.toSI(message.getWaterTemperatureCelsius()), 0.0});

        if (status.transmitCircuitHasFailed() && !transmitFailureReported) {
            transmitFailureReported = true;
            emitSafely(q.transmitCircuitFailure);
        }
    }

    // On the status thread, about every tick interval. One step per tick: a lost connection is closed on one tick
    // and reopened on a later one. Opening and closing a channel wait for its thread (up to 2.1 s to connect, up to
    // the 3 s linger to close), so both run on the sonar's connector thread: the status thread, which discovery and
    // every other sonar share, never waits for them. While one runs, the watchdog leaves the channel to it.
    void watchdog()
    {
        if (connectorBusy.load()) {
            return;
        }
        const bool silent = Clock::now() - lastOwnStatus >= silenceLimit;
        bool open;
        bool running;
        {
            std::lock_guard<std::mutex> lock(channelMutex);
            open = channel != nullptr;
            running = open && channel->isRunning();
        }
        if (silent || (open && !running)) {
            if (open) {
                emitSafely(q.connectionLost);
                std::unique_ptr<MainSocketThread> closing;
                {
                    std::lock_guard<std::mutex> lock(channelMutex);
                    closing = std::move(channel);
                }
                runOnConnector([closing = std::move(closing)]() mutable { closing.reset(); });
            }
            return;
        }
        if (!open) {
            runOnConnector([this] { reopen(); });
        }
    }

    // Starts `job` on the connector thread once the previous job has ended. A thread that cannot be started leaves
    // the job to a later tick (a closing channel then closes here).
    template <typename Job> void runOnConnector(Job job)
    {
        if (connector.joinable()) {
            connector.join(); // its job has ended: the watchdog starts none while one runs
        }
        connectorBusy = true;
        try {
            connector = std::thread([this, job = std::move(job)]() mutable {
                job();
                connectorBusy = false;
            });
        } catch (const std::system_error&) {
            connectorBusy = false;
        }
    }

    // On the connector thread. A sonar being destroyed keeps the channel it may just have opened closed.
    void reopen()
    {
        std::unique_ptr<MainSocketThread> opened;
        try {
            opened = openChannel();
        } catch (const ConnectionError&) {
            emitSafely(q.reconnectFailed);
            return;
        }
        if (ending.load()) {
            return;
        }
        {
            std::lock_guard<std::mutex> lock(channelMutex);
            channel = std::move(opened);
        }
        startImaging(pingControl.load()); // a subscriber's failure stays on this thread
        emitSafely(q.reconnected);
    }

    const Status::StatusSocketThread* const listener;
    const std::chrono::nanoseconds silenceLimit;
    const DataProcessing::Units::Temperature::Celsius celsius;
    const DataProcessing::Units::Pressure::Bar bar;

    mutable std::mutex parametersMutex;
    OperationParameters parameters; // guarded by parametersMutex

    // The status thread's own (and the destructor's, once the subscriptions have ended).
    int lastMasterStatus = 0x7FFFFFFF;
    SsblPauseReason lastPauseReason = SsblPauseReason::None;
    TemperatureStatus lastTemperatureStatus = TemperatureStatus {2};
    bool transmitFailureReported = false;
    Clock::time_point lastOwnStatus = Clock::now();

    std::atomic<PingControl> pingControl {PingControl::Automatic};

    std::mutex channelMutex;
    std::unique_ptr<MainSocketThread> channel; // guarded by channelMutex; empty while the connection is lost

    Connection statusConnection;
    Connection tickConnection;

    // The status thread starts jobs and the destructor ends them; a job runs alone.
    std::thread connector;
    std::atomic<bool> connectorBusy {false};
    std::atomic<bool> ending {false};
};

TalvexSonar::TalvexSonar(DeviceInfo device, const Status::StatusSocketThread* statusListener)
    : d(std::make_unique<TalvexSonarPrivate>(*this, std::move(device), statusListener))
{
    try {
        d->subscribeToListener();
    } catch (...) {
        // A handler that did get subscribed may be running already: end it before the private part goes.
        d->unsubscribeFromListener();
        d->stopConnector();
        throw;
    }
}

TalvexSonar::~TalvexSonar()
{
    d->unsubscribeFromListener();
    d->stopConnector();
    d->closeChannel();
    d.reset();
}

void TalvexSonar::setRange(double metres)
{
    const ModelSpec& spec = d->device.spec;
    d->changeParameters([&](OperationParameters& parameters) {
        parameters.range = ParameterRules::range(spec, parameters.frequency, metres);
    });
}

double TalvexSonar::getRange() const
{
    return d->readParameters([](const OperationParameters& parameters) { return parameters.range; });
}

void TalvexSonar::setGain(double percent)
{
    d->changeParameters([&](OperationParameters& parameters) { parameters.gain = ParameterRules::gain(percent); });
}

double TalvexSonar::getGain() const
{
    return d->readParameters([](const OperationParameters& parameters) { return parameters.gain; });
}

void TalvexSonar::setFrequency(Frequency frequency)
{
    const ModelSpec& spec = d->device.spec;
    if (!ParameterRules::offersFrequency(spec, frequency)) {
        return;
    }
    d->changeParameters([&](OperationParameters& parameters) {
        parameters.frequency = frequency;
        parameters.range = ParameterRules::range(spec, frequency, parameters.range);
    });
}

Frequency TalvexSonar::getFrequency() const
{
    return d->readParameters([](const OperationParameters& parameters) { return parameters.frequency; });
}

void TalvexSonar::setPingRate(PingRate pingRate)
{
    if (!ParameterRules::isPingRate(pingRate)) {
        return;
    }
    d->changeParameters([&](OperationParameters& parameters) { parameters.pingRate = pingRate; });
}

PingRate TalvexSonar::getPingRate() const
{
    return d->readParameters([](const OperationParameters& parameters) { return parameters.pingRate; });
}

void TalvexSonar::setBandwidth(std::uint8_t bandwidth)
{
    d->changeParameters([&](OperationParameters& parameters) { parameters.bandwidth = bandwidth; });
}

std::uint8_t TalvexSonar::getBandwidth() const
{
    return d->readParameters([](const OperationParameters& parameters) { return parameters.bandwidth; });
}

void TalvexSonar::setLowPowerMode(bool enabled)
{
    d->changeParameters([&](OperationParameters& parameters) { parameters.lowPowerMode = enabled; });
}

void TalvexSonar::setGamma(std::uint8_t gamma)
{
    d->changeParameters([&](OperationParameters& parameters) { parameters.gamma = gamma; });
}

std::uint8_t TalvexSonar::getGamma() const
{
    return d->readParameters([](const OperationParameters& parameters) { return parameters.gamma; });
}

void TalvexSonar::setGainAssist(bool enabled)
{
    d->changeParameters([&](OperationParameters& parameters) { parameters.gainAssist = enabled; });
}

bool TalvexSonar::gainAssistIsEnabled() const
{
    return d->readParameters([](const OperationParameters& parameters) { return parameters.gainAssist; });
}

void TalvexSonar::setGainBoost(bool enabled)
{
    d->changeParameters([&](OperationParameters& parameters) { parameters.gainBoost = enabled; });
}

bool TalvexSonar::gainBoostIsEnabled() const
{
    return d->readParameters([](const OperationParameters& parameters) { return parameters.gainBoost; });
}

void TalvexSonar::setFullBeams(bool enabled)
{
    const bool offered = ParameterRules::offersFullBeams(d->device.spec);
    d->changeParameters([&](OperationParameters& parameters) { parameters.fullBeams = enabled && offered; });
}

bool TalvexSonar::fullBeamsIsEnabled() const
{
    return d->readParameters([](const OperationParameters& parameters) { return parameters.fullBeams; });
}

void TalvexSonar::setEnvironment(double speedOfSound, double salinity)
{
    d->changeParameters([&](OperationParameters& parameters) {
        if (ParameterRules::isSpeedOfSound(speedOfSound)) {
            parameters.speedOfSound = speedOfSound;
        }
        parameters.salinity = ParameterRules::salinity(salinity);
    });
}

double TalvexSonar::getSpeedOfSound() const
{
    return d->readParameters([](const OperationParameters& parameters) { return parameters.speedOfSound; });
}

double TalvexSonar::getSalinity() const
{
    return d->readParameters([](const OperationParameters& parameters) { return parameters.salinity; });
}

std::uint32_t TalvexSonar::getSerialNumber() const
{
    return d->device.serialNumber;
}

ModelNumber TalvexSonar::getModelNumber() const
{
    return d->device.modelNumber;
}

const ModelSpec& TalvexSonar::getSpec() const
{
    return d->device.spec;
}

std::string TalvexSonar::getIP() const
{
    return d->device.ip;
}

std::string TalvexSonar::getSubnetMask() const
{
    return d->device.subnetMask;
}

std::string TalvexSonar::getFirmwareVersion() const
{
    return d->device.firmwareVersion;
}

SonarCapabilities TalvexSonar::getCapabilities() const
{
    return d->device.capabilities;
}

void TalvexSonar::beginImaging(PingControl control)
{
    if (const std::exception_ptr failure = d->startImaging(control)) {
        std::rethrow_exception(failure);
    }
}

void TalvexSonar::ping()
{
    d->withChannel([](MainSocketThread& channel) { channel.ping(); });
}

void TalvexSonar::setNetworkConfiguration(bool dhcp, const std::string& address, const std::string& mask)
{
    const std::uint32_t addressNumber = DottedQuadValue(address, true).toUint32_t(false);
    const std::uint32_t maskNumber = DottedQuadValue(mask, true).toUint32_t(false);
    if (!dhcp) {
        if (const auto problem = AddressRules::checkFixedNetworkConfiguration(addressNumber, maskNumber)) {
            throw std::invalid_argument(*problem);
        }
    }
    d->withChannel(
        [&](MainSocketThread& channel) { channel.updateNetworkConfig(dhcp ? 1 : 0, addressNumber, maskNumber); });
}

} // namespace CorvaneNerith::Talvex
