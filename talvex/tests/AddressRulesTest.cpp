#include "talvex/AddressRules.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

using namespace CorvaneNerith::Talvex;

namespace {

struct ConfigurationCase
{
    const char* address;
    const char* mask;
    const char* refusal; // a part of the reason given, or null when the sonar can take the configuration
};

// What a settings panel checks before it sends a fixed network configuration to a sonar.
TEST(AddressRules, FixedNetworkConfigurationsASonarCannotTakeAreRefusedWithTheReason)
{
    const ConfigurationCase cases[] = {
        {"192.168.1.10", "255.255.255.0", nullptr},
        {"10.1.2.3", "255.0.0.0", nullptr},
        {"172.16.0.1", "255.240.0.0", nullptr},
        // In a /31 both addresses are hosts, and a /32 is the host alone.
        {"192.168.1.10", "255.255.255.254", nullptr},
        {"192.168.1.11", "255.255.255.254", nullptr},
        {"192.168.1.10", "255.255.255.255", nullptr},
        {"192.168.1.0", "255.255.255.0", "network address of its subnet 192.168.1.0/24"},
        {"10.0.0.0", "255.0.0.0", "network address of its subnet 10.0.0.0/8"},
        {"192.168.1.8", "255.255.255.252", "network address of its subnet 192.168.1.8/30"},
        {"192.168.1.255", "255.255.255.0", "broadcast address of its subnet 192.168.1.0/24"},
        {"10.255.255.255", "255.0.0.0", "broadcast address"},
        {"192.168.1.11", "255.255.255.252", "broadcast address of its subnet 192.168.1.8/30"},
        {"0.0.0.0", "255.255.255.0", "0.0.0.0/8"},
        {"0.10.0.1", "255.0.0.0", "0.0.0.0/8"},
        {"127.0.0.1", "255.0.0.0", "loopback"},
        {"127.4.5.6", "255.255.0.0", "loopback"},
        {"224.0.0.1", "255.255.255.0", "multicast"},
        {"239.1.2.3", "255.0.0.0", "multicast"},
        {"240.0.0.1", "255.0.0.0", "reserved"},
        {"255.255.255.255", "255.255.255.0", "reserved"},
        {"192.168.1.10", "0.0.0.0", "0.0.0.0 leaves the sonar no network"},
        {"0.0.0.0", "0.0.0.0", "0.0.0.0 leaves the sonar no network"},
        {"192.168.1.10", "255.0.255.0", "255.0.255.0 is not a run of leading ones"},
        {"192.168.1.10", "0.255.255.255", "not a run of leading ones"},
        {"not an address", "255.255.255.0", "\"not an address\" is not an IPv4 address"},
        {"192.168.1.10", "mask", "\"mask\" is not a subnet mask"},
    };
    for (const auto& configuration : cases) {
        SCOPED_TRACE(std::string(configuration.address) + " / " + configuration.mask);
        const std::optional<std::string> reason
            = AddressRules::checkFixedNetworkConfiguration(configuration.address, configuration.mask);
        if (!configuration.refusal) {
            EXPECT_FALSE(reason) << *reason;
            continue;
        }
        ASSERT_TRUE(reason);
        EXPECT_NE(reason->find(configuration.refusal), std::string::npos) << *reason;
    }
}

// Discovery and connecting refuse only addresses at which no sonar can be reached; simulated sonars live on
// loopback.
TEST(AddressRules, AddressesNoSonarCanHave)
{
    for (const char* address : {"0.0.0.0", "0.1.2.3", "224.0.0.1", "239.255.255.255", "240.0.0.1", "255.255.255.255"})
        EXPECT_TRUE(AddressRules::isAddressNoSonarCanHave(std::string(address))) << address;
    for (const char* address : {"127.0.0.1", "127.0.0.33", "192.168.1.10", "10.0.0.0", "no ip", "192.168.1"})
        EXPECT_FALSE(AddressRules::isAddressNoSonarCanHave(std::string(address))) << address;
}

} // namespace
