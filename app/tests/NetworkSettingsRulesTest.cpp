#include "app/Toolbars/SonarControl/NetworkSettingsRules.h"

#include "app/testing/AppTestSupport.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

using namespace CorvaneNerith::TalvexLumora;
using namespace CorvaneNerith::TalvexLumora::NetworkSettingsRules;

namespace {

TEST(NetworkSettingsRulesTest, OnlyFourDecimalNumbersUpTo255ReadAsAnAddress)
{
    const auto read = readDottedQuad("192.168.1.10");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->toString(false), "192.168.1.10");
    EXPECT_EQ(read->toUint32_t(true), 0xC0A8010Au);
    for (const std::string text : {"0.0.0.0", "255.255.255.255", "10.0.0.002"}) {
        EXPECT_TRUE(readDottedQuad(text)) << text;
    }
    for (const std::string text : {"", "1.2.3", "1.2.3.4.5", "256.1.1.1", "a.b.c.d", " 1.2.3.4", "1.2.3.4 ", "1..2.3",
             "0001.2.3.4", "-1.2.3.4", "+1.2.3.4", "no subnet", "1.2.3.4."}) {
        EXPECT_FALSE(readDottedQuad(text)) << text;
    }
}

TEST(NetworkSettingsRulesTest, MasksMustBeARunOfLeadingOnes)
{
    const std::vector<std::pair<std::string, bool>> masks {{"255.255.255.0", true}, {"0.0.0.0", true},
        {"255.255.255.255", true}, {"255.255.255.254", true}, {"128.0.0.0", true}, {"255.0.255.0", false},
        {"0.255.255.255", false}, {"255.255.255.1", false}};
    for (const auto& [mask, contiguous] : masks) {
        EXPECT_EQ(isContiguousMask(readDottedQuad(mask)->toUint32_t(true)), contiguous) << mask;
    }
}

struct FixedAddress
{
    std::string name;
    std::string address;
    std::string mask;
    std::optional<std::string> refusal;
};

void PrintTo(const FixedAddress& row, std::ostream* out)
{
    *out << row.name;
}

class FixedAddressTest : public ::testing::TestWithParam<FixedAddress>
{
};

TEST_P(FixedAddressTest, OnlyUnicastHostAddressesOfTheirSubnetPass)
{
    const FixedAddress& row = GetParam();
    EXPECT_EQ(checkFixedAddress(row.address, row.mask), row.refusal);
}

const std::string badMask = "The subnet mask must be a run of leading ones and may not be 0.0.0.0.";
const std::string notUnicast = "A sonar cannot take this address: it is not a unicast address of a network.";
const std::string network = "A sonar cannot take the network address of its subnet.";
const std::string broadcast = "A sonar cannot take the broadcast address of its subnet.";

INSTANTIATE_TEST_SUITE_P(Addresses, FixedAddressTest,
    ::testing::Values(FixedAddress {"host in a /24", "192.168.1.10", "255.255.255.0", std::nullopt},
        FixedAddress {"host in a /8", "10.200.3.4", "255.0.0.0", std::nullopt},
        FixedAddress {"both ends of a /31 are hosts", "192.168.1.0", "255.255.255.254", std::nullopt},
        FixedAddress {"a /32 is the host alone", "192.168.1.7", "255.255.255.255", std::nullopt},
        FixedAddress {"network address", "192.168.1.0", "255.255.255.0", network},
        FixedAddress {"broadcast address", "192.168.1.255", "255.255.255.0", broadcast},
        FixedAddress {"mask 0.0.0.0", "192.168.1.10", "0.0.0.0", badMask},
        FixedAddress {"mask with a hole", "192.168.1.10", "255.0.255.0", badMask},
        FixedAddress {"this network", "0.1.2.3", "255.0.0.0", notUnicast},
        FixedAddress {"loopback", "127.0.0.5", "255.0.0.0", notUnicast},
        FixedAddress {"multicast", "224.0.0.1", "255.255.255.0", notUnicast},
        FixedAddress {"limited broadcast", "255.255.255.255", "255.255.255.255", notUnicast},
        FixedAddress {"unreadable", "192.168.1", "255.255.255.0",
            "The address and the subnet mask must be four numbers from 0 to 255."}),
    Testing::CaseName());

TEST(NetworkSettingsRulesTest, AReplyConfirmsWhatWasAskedFor)
{
    const NetworkConfig fixed {false, "192.168.1.10", "255.255.255.0"};
    EXPECT_TRUE(confirms(fixed, fixed));
    EXPECT_TRUE(confirms({false, "192.168.001.010", "255.255.255.0"}, fixed));
    EXPECT_FALSE(confirms({false, "192.168.1.11", "255.255.255.0"}, fixed));
    EXPECT_FALSE(confirms({false, "192.168.1.10", "255.255.0.0"}, fixed));
    EXPECT_FALSE(confirms({true, "192.168.1.10", "255.255.255.0"}, fixed));
    EXPECT_FALSE(confirms({false, "garbage", "255.255.255.0"}, fixed));
    // With DHCP the sonar reports what its server gave it.
    EXPECT_TRUE(confirms({true, "10.1.1.7", "255.0.0.0"}, {true, "192.168.1.10", "255.255.255.0"}));
    EXPECT_FALSE(confirms({false, "192.168.1.10", "255.255.255.0"}, {true, "192.168.1.10", "255.255.255.0"}));
}

} // namespace
