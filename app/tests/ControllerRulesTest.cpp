// The controller's decisions that need no sonar: auto-connect, the data rate and the saved sonar parameters.
#include "app/Controller/AutoConnect.h"
#include "app/Controller/DataRateMeter.h"
#include "app/Controller/SavedSonarParameters.h"
#include "app/Settings/SettingsFile.h"
#include "app/testing/AppTestSupport.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

using namespace CorvaneNerith::TalvexLumora;
using CorvaneNerith::Talvex::Frequency;
using CorvaneNerith::Talvex::PingRate;
using CorvaneNerith::Talvex::TalvexSonar;

namespace {

VisibleSonarMap sonars(const std::vector<std::pair<std::uint32_t, bool>>& serialAndAvailable)
{
    VisibleSonarMap list;
    for (const auto& [serialNumber, available] : serialAndAvailable) {
        TalvexSonar::DeviceInfo info;
        info.serialNumber = serialNumber;
        info.available = available;
        list.emplace(serialNumber, info);
    }
    return list;
}

struct AutoConnectCase
{
    const char* name;
    bool connected;
    std::uint64_t lastCount;
    bool setting;
    VisibleSonarMap list;
    std::optional<std::uint32_t> expected;
};

TEST(AutoConnectTest, ConnectsOnlyWhenTheListGoesFromEmptyToOneAvailableSonar)
{
    const std::vector<AutoConnectCase> cases {
        {"one available after none", false, 0, true, sonars({{7, true}}), 7u},
        {"setting off", false, 0, false, sonars({{7, true}}), std::nullopt},
        {"two at once", false, 0, true, sonars({{7, true}, {8, true}}), std::nullopt},
        {"one unavailable", false, 0, true, sonars({{7, false}}), std::nullopt},
        {"list was not empty", false, 1, true, sonars({{7, true}}), std::nullopt},
        {"already connected", true, 0, true, sonars({{7, true}}), std::nullopt},
        {"empty list", false, 0, true, sonars({}), std::nullopt},
    };
    for (const auto& c : cases) {
        int asked = 0;
        const auto chosen = getAutoConnectSonar(c.connected, c.lastCount, c.list, [&] {
            ++asked;
            return c.setting;
        });
        EXPECT_EQ(chosen, c.expected) << c.name;
        // The settings file is read only when nothing else rules the sonar out.
        EXPECT_EQ(asked, c.connected || c.lastCount != 0 ? 0 : 1) << c.name;
    }
}

TEST(DataRateMeterTest, HandsOnEachSecondsMegabitsWithTheFirstMessageOfALaterSecond)
{
    std::int64_t now = 1000;
    DataRateMeter meter([&] { return now; });

    EXPECT_EQ(meter.add(10000), std::optional<float>(0.0f)); // the first message ever reports nothing yet
    for (int message = 1; message < 100; ++message) {
        EXPECT_EQ(meter.add(10000), std::nullopt);
    }
    now = 1001;
    const auto firstSecond = meter.add(125000); // 100 messages of 10,000 bytes: 8 Mbit
    ASSERT_TRUE(firstSecond.has_value());
    EXPECT_NEAR(*firstSecond, 8.0f, 1e-4f);
    // Seconds without traffic give nothing; the next message reports the last second that had some.
    now = 1005;
    const auto secondSecond = meter.add(1);
    ASSERT_TRUE(secondSecond.has_value());
    EXPECT_NEAR(*secondSecond, 1.0f, 1e-6f);
}

class SavedSonarParametersTest : public ::testing::Test
{
protected:
    std::optional<SavedSonarParameters> readBack(std::uint32_t serialNumber)
    {
        const auto settings = Settings::openSettingsFile();
        return SavedSonarParameters::read(*settings, serialNumber);
    }
};

TEST_F(SavedSonarParametersTest, AGroupCountsOnlyWithItsRange)
{
    Testing::writeSettingsFileText("[SavedSonar-5]\ngain=40\n[SavedSonar-6]\nrange=3\n");
    EXPECT_FALSE(readBack(5).has_value());
    EXPECT_FALSE(readBack(7).has_value());
    // Keys missing beside the range read as 0 or false.
    const auto saved = readBack(6);
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->range, 3.0);
    EXPECT_EQ(saved->gain, 0.0);
    EXPECT_EQ(saved->frequency, std::nullopt); // 0 is no frequency
    EXPECT_EQ(saved->pingRate, PingRate::Rate10Hz);
    EXPECT_EQ(saved->bandwidth, std::uint8_t {0});
    EXPECT_FALSE(saved->gainBoost);
}

// A hand-edited group: every value its key's type cannot hold is left out, the others are read.
TEST_F(SavedSonarParametersTest, ValuesOutsideTheirTypeAreLeftOut)
{
    Testing::writeSettingsFileText("[SavedSonar-9]\n"
                                   "range=nan\ngain=inf\nfrequency=3\npingRate=5\nbandwidth=256\n"
                                   "speedOfSound=fast\nsalinity=1e999\ngamma=-1\n"
                                   "[SavedSonar-10]\n"
                                   "range=0.5\ngain=99.5\nfrequency=2\npingRate=4\nbandwidth=255\n"
                                   "speedOfSound=1480.5\nsalinity=35\ngamma=0\ngainAssist=true\n");
    const auto bad = readBack(9);
    ASSERT_TRUE(bad.has_value());
    EXPECT_EQ(bad->range, std::nullopt);
    EXPECT_EQ(bad->gain, std::nullopt);
    EXPECT_EQ(bad->frequency, std::nullopt);
    EXPECT_EQ(bad->pingRate, std::nullopt);
    EXPECT_EQ(bad->bandwidth, std::nullopt);
    EXPECT_EQ(bad->speedOfSound, std::nullopt);
    EXPECT_EQ(bad->salinity, std::nullopt);
    EXPECT_EQ(bad->gamma, std::nullopt);

    const auto good = readBack(10);
    ASSERT_TRUE(good.has_value());
    EXPECT_EQ(good->range, 0.5);
    EXPECT_EQ(good->gain, 99.5);
    EXPECT_EQ(good->frequency, Frequency::Secondary);
    EXPECT_EQ(good->pingRate, PingRate::Rate2Hz);
    EXPECT_EQ(good->bandwidth, std::uint8_t {255});
    EXPECT_EQ(good->speedOfSound, 1480.5);
    EXPECT_EQ(good->salinity, 35.0);
    EXPECT_EQ(good->gamma, std::uint8_t {0});
    EXPECT_TRUE(good->gainAssist);
}

} // namespace
