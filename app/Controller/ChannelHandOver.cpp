#include "app/Controller/ChannelHandOver.h"

#include "app/Controller/MainController.h"
#include "app/SonarLog/SonarEntries.h"
#include "talvex/MessageParsing/ParsingFunctions.h"

#include <exception>
#include <utility>

namespace CorvaneNerith::TalvexLumora {

ChannelHandOver::ChannelHandOver(MainController& controller, std::function<void()> shown)
    : controller(controller)
    , shown(std::move(shown))
    , pings(context, [this](Ping&& ping) { show(std::move(ping)); })
    , networkConfigReplies(context, [this](NetworkConfigReply&& reply) {
        Q_EMIT this->controller.newNetworkConfig(reply.dhcp, reply.address, reply.mask);
    })
{
    // Emitted after the sonar is gone: no handler of it runs any more, and what it left waiting goes too.
    QObject::connect(&controller, &MainController::disconnectedFromSonar, &context, [this] {
        pings.dropWaiting();
        networkConfigReplies.dropWaiting();
    });
}

void ChannelHandOver::takeImage(const Talvex::TalvexImage& taken)
{
    image = taken;
}

void ChannelHandOver::takeMessage(const std::vector<std::byte>& message, const Talvex::SonarCapabilities& capabilities)
{
    if (!image) {
        return;
    }
    Ping ping {std::move(*image), std::nullopt, std::nullopt};
    image.reset();
    // The readings as a recording keeps them, so that playing the recording shows what was shown live.
    SonarEntries::SonarReading reading;
    try {
        const Talvex::MessageParsing::PingReadings readings = Talvex::MessageParsing::readPingReadings(message);
        reading.conditions = readings.conditions;
        reading.attitude = readings.attitude;
        SonarEntries::dropUnmeasured(reading, capabilities);
    } catch (const std::exception&) {
        // The sonar library has parsed this ping already; a message it let through that holds no readings has none.
    }
    ping.attitude = reading.attitude;
    ping.conditions = reading.conditions;
    pings.put(std::move(ping));
}

void ChannelHandOver::takeNetworkConfig(bool dhcp, const std::string& address, const std::string& mask)
{
    networkConfigReplies.put(NetworkConfigReply {dhcp, address, mask});
}

bool ChannelHandOver::isPingWaiting() const
{
    return pings.isWaiting();
}

void ChannelHandOver::show(Ping&& ping)
{
    Q_EMIT controller.newImage(ping.image);
    if (ping.attitude) {
        Q_EMIT controller.newAttitude(*ping.attitude);
    }
    if (ping.conditions) {
        Q_EMIT controller.newEnvironmentalConditions(*ping.conditions);
    }
    if (shown) {
        shown();
    }
}

} // namespace CorvaneNerith::TalvexLumora
