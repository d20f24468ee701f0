/*
 * Checks the rules for network settings as plain functions on text and numbers, without a window
 * or a sonar. Reading an address comes first, since the mask test passes its result on as a 32-bit
 * number. The last test compares whole configurations, a reply against a request.
 */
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
    // The first number lands in the highest byte: 192, 168, 1 and 10 are C0, A8, 01 and 0A.
    EXPECT_EQ(read->toUint32_t(true), 0xC0A8010Au);
    // Leading zeros are accepted up to three digits, so 002 reads, while 0001 below does not.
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

TEST(NetworkSettingsRulesTest, AReplyConfirmsWhatWasAskedFor)
{
    const NetworkConfig fixed {false, "192.168.1.10", "255.255.255.0"};
    EXPECT_TRUE(confirms(fixed, fixed));
    // Addresses are compared by value, so 001.010 matches 1.10.
    EXPECT_TRUE(confirms({false, "192.168.001.010", "255.255.255.0"}, fixed));
    EXPECT_FALSE(confirms({false, "192.168.1.11", "255.255.255.0"}, fixed));
    EXPECT_FALSE(confirms({false, "192.168.1.10", "255.255.0.0"}, fixed));
    EXPECT_FALSE(confirms({true, "192.168.1.10", "255.255.255.0"}, fixed));
    EXPECT_FALSE(confirms({false, "garbage", "255.255.255.0"}, fixed));
    // With DHCP the sonar reports what its server gave it.
    EXPECT_TRUE(confirms({true, "10.1.1.7", "255.0.0.0"}, {true, "192.168.1.10", "255.255.255.0"}));
    // The addresses agree, but the reply says DHCP is off, and that alone refuses it.
    EXPECT_FALSE(confirms({false, "192.168.1.10", "255.255.255.0"}, {true, "192.168.1.10", "255.255.255.0"}));
}

} // namespace
