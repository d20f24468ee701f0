#pragma once

#include "app/Controller/LatestHandOver.h"
#include "talvex/Attitude.h"
#include "talvex/EnvironmentalConditions.h"
#include "talvex/SonarCapabilities.h"
#include "talvex/TalvexImage.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace CorvaneNerith::TalvexLumora {

class MainController;

// What the connected sonar's channel thread hands to the window: its pings and its network-configuration replies.
// Each goes to the GUI thread through a LatestHandOver, the latest only, so that a sonar sending them faster than the
// window can take them, however large, never piles them up.
//
// Pings: on the channel thread each image is put together with the readings of its own ping (attitude, environmental
// conditions, without what the sonar cannot measure), so that a newer image never goes out with an older ping's
// readings. On the GUI thread a ping becomes the controller's newImage, then newAttitude (when it has one), then
// newEnvironmentalConditions, and the shown callback runs. A reply becomes newNetworkConfig.
//
// What still waits when the sonar is disconnected is dropped: nothing of a sonar reaches the window after
// disconnectedFromSonar.
class ChannelHandOver
{
public:
    struct Ping
    {
        Talvex::TalvexImage image;
        std::optional<DataProcessing::Orientation::Attitude> attitude;
        std::optional<Talvex::EnvironmentalConditions> conditions;
    };

    // `shown` runs on the GUI thread after each ping's signals.
    ChannelHandOver(MainController& controller, std::function<void()> shown);
    ChannelHandOver(const ChannelHandOver&) = delete;
    ChannelHandOver& operator=(const ChannelHandOver&) = delete;

    // Channel thread, in the order the sonar notifies them: the image of a ping, then the ping's whole message.
    void takeImage(const Talvex::TalvexImage& image);
    void takeMessage(const std::vector<std::byte>& message, const Talvex::SonarCapabilities& capabilities);
    // Channel thread: the sonar's network configuration.
    void takeNetworkConfig(bool dhcp, const std::string& address, const std::string& mask);

    // Whether a ping waits for the GUI thread (at most one does).
    bool isPingWaiting() const;

private:
    struct NetworkConfigReply
    {
        bool dhcp = false;
        std::string address;
        std::string mask;
    };

    void show(Ping&& ping);

    MainController& controller;
    std::function<void()> shown;
    // The channel thread's own: the image whose message comes next.
    std::optional<Talvex::TalvexImage> image;
    // The GUI thread's object of the hand-over and the connections, which end with it.
    QObject context;
    LatestHandOver<Ping> pings;
    LatestHandOver<NetworkConfigReply> networkConfigReplies;
};

} // namespace CorvaneNerith::TalvexLumora
