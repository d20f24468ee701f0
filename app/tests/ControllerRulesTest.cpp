// The controller's decisions that need no sonar: auto-connect and the hand-over of discovery's lists, the data rate
// and the saved sonar parameters.
#include "app/Controller/AutoConnect.h"
#include "app/Controller/DataRateMeter.h"
#include "app/Controller/SavedSonarParameters.h"
#include "app/Controller/VisibleSonarsInbox.h"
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

TEST(AutoConnectTest, ASonarAppearsAloneOnlyWhenTheListGoesFromEmptyToOneAvailableSonar)
{
    const struct
    {
        const char* name;
        std::uint64_t lastCount;
        VisibleSonarMap list;
        std::optional<std::uint32_t> expected;
    } cases[] = {
        {"one available after none", 0, sonars({{7, true}}), 7u},
        {"two at once", 0, sonars({{7, true}, {8, true}}), std::nullopt},
        {"one unavailable", 0, sonars({{7, false}}), std::nullopt},
        {"list was not empty", 1, sonars({{7, true}}), std::nullopt},
        {"empty list", 0, sonars({}), std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(getSonarAppearingAlone(c.lastCount, c.list), c.expected) << c.name;
    }
}

TEST(AutoConnectTest, TakesTheSonarThatAppearedAloneWhileItIsStillListedAndAvailable)
{
    const struct
    {
        const char* name;
        bool occupied;
        std::optional<std::uint32_t> appeared;
        bool setting;
        VisibleSonarMap latest;
        std::optional<std::uint32_t> expected;
        bool settingAsked;
    } cases[] = {
        {"appeared and still alone", false, 7u, true, sonars({{7, true}}), 7u, true},
        {"setting off", false, 7u, false, sonars({{7, true}}), std::nullopt, true},
        // It was alone when it appeared; a second sonar seen after it does not undo that.
        {"joined by another since", false, 7u, true, sonars({{7, true}, {8, true}}), 7u, true},
        {"gone again", false, 7u, true, sonars({{8, true}}), std::nullopt, false},
        {"no longer available", false, 7u, true, sonars({{7, false}}), std::nullopt, false},
        {"none appeared", false, std::nullopt, true, sonars({{7, true}}), std::nullopt, false},
        {"connected, or a log file open", true, 7u, true, sonars({{7, true}}), std::nullopt, false},
    };
    for (const auto& c : cases) {
        int asked = 0;
        const auto chosen = getAutoConnectSonar(c.occupied, c.appeared, c.latest, [&] {
            ++asked;
            return c.setting;
        });
        EXPECT_EQ(chosen, c.expected) << c.name;
        // The settings file is read only when nothing else rules the sonar out.
        EXPECT_EQ(asked, c.settingAsked ? 1 : 0) << c.name;
    }
}

// Lists pile into the inbox faster than the GUI thread takes them: it takes the latest, with the sonar that any of
// the lists in between made appear alone.
TEST(VisibleSonarsInboxTest, HandsOverTheLatestListAndTheSonarThatAppearedAloneOnTheWay)
{
    VisibleSonarsInbox inbox;
    EXPECT_FALSE(inbox.take().has_value());

    EXPECT_TRUE(inbox.put(sonars({{7, true}}))) << "the first list asks the GUI thread to take";
    EXPECT_FALSE(inbox.put(sonars({{7, true}, {8, true}}))) << "one request covers every list until the take";
    auto taken = inbox.take();
    ASSERT_TRUE(taken.has_value());
    EXPECT_EQ(taken->list.size(), 2u);
    EXPECT_EQ(taken->appearedAlone, std::optional<std::uint32_t>(7u));
    EXPECT_FALSE(inbox.take().has_value());

    // Down to one sonar is no appearance; only a list that follows an empty one is.
    EXPECT_TRUE(inbox.put(sonars({{8, true}})));
    taken = inbox.take();
    ASSERT_TRUE(taken.has_value());
    EXPECT_EQ(taken->appearedAlone, std::nullopt);
    EXPECT_TRUE(inbox.put(sonars({})));
    EXPECT_FALSE(inbox.put(sonars({{9, true}})));
    EXPECT_FALSE(inbox.put(sonars({})));
    taken = inbox.take();
    ASSERT_TRUE(taken.has_value());
    EXPECT_TRUE(taken->list.empty());
    EXPECT_EQ(taken->appearedAlone, std::optional<std::uint32_t>(9u)) << "kept, although the list is empty again";
}

// A reading each second: the megabits that came since the reading before, per second; 0 once when nothing came after
// traffic, then nothing until traffic comes again.
TEST(DataRateMeterTest, ReadsTheMegabitsOfEachSecondAndZeroOnceWhenNothingCame)
{
    std::int64_t now = 1000;
    DataRateMeter meter([&] { return now; });
    const std::optional<float> none;
    const struct
    {
        const char* what;
        int messages;
        std::size_t bytes;
        std::int64_t elapsedMs;
        std::optional<float> expected;
    } steps[] = {
        {"nothing yet", 0, 0, 1000, none},
        {"100 messages of 10,000 bytes in a second", 100, 10000, 1000, 8.0f},
        {"one message of 125,000 bytes", 1, 125000, 1000, 1.0f},
        {"a second without traffic", 0, 0, 1000, 0.0f},
        {"another one", 0, 0, 1000, none},
        {"traffic again, read late", 1, 250000, 2000, 1.0f},
        {"no time has passed", 1, 1000, 0, none},
        {"what came meanwhile counts with the next reading", 0, 0, 1000, 0.008f},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        for (int message = 0; message < step.messages; ++message) {
            meter.count(step.bytes);
        }
        now += step.elapsedMs;
        const std::optional<float> rate = meter.read();
        ASSERT_EQ(rate.has_value(), step.expected.has_value());
        if (rate) {
            EXPECT_NEAR(*rate, *step.expected, 1e-5f);
        }
    }

    // A new sonar: what came before does not count, and nothing is read until it sends.
    meter.count(1000000);
    now += 1000;
    meter.restart();
    now += 1000;
    EXPECT_EQ(meter.read(), none);
    meter.count(125000);
    now += 1000;
    EXPECT_EQ(meter.read(), std::optional<float>(1.0f));
    now += 1000;
    EXPECT_EQ(meter.read(), std::optional<float>(0.0f));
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
    // Keys missing beside the range are left out, so that the sonar keeps what it has; flags read as its defaults.
    const auto saved = readBack(6);
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->range, 3.0);
    EXPECT_EQ(saved->gain, std::nullopt);
    EXPECT_EQ(saved->frequency, std::nullopt);
    EXPECT_EQ(saved->pingRate, std::nullopt);
    EXPECT_EQ(saved->bandwidth, std::nullopt);
    EXPECT_EQ(saved->gamma, std::nullopt);
    EXPECT_EQ(saved->speedOfSound, std::nullopt);
    EXPECT_FALSE(saved->gainAssist);
    EXPECT_TRUE(saved->gainBoost);
    EXPECT_FALSE(saved->fullBeams);
}

// A hand-edited group: text where a number belongs, and numbers that are not finite, are left out; numbers are read as
// stored (the sonar's rules limit them when they are applied).
TEST_F(SavedSonarParametersTest, OnlyNumbersAreRead)
{
    Testing::writeSettingsFileText("[SavedSonar-9]\n"
                                   "range=nan\ngain=inf\nfrequency=two\npingRate=1.5\nbandwidth=wide\n"
                                   "speedOfSound=fast\nsalinity=1e999\ngamma=\ngainBoost=maybe\n"
                                   "[SavedSonar-10]\n"
                                   "range=-0.5\ngain=1e308\nfrequency=3\npingRate=4\nbandwidth=256\n"
                                   "speedOfSound=1480.5\nsalinity=35\ngamma=-1\ngainAssist=true\n");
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
    EXPECT_TRUE(bad->gainBoost);

    const auto good = readBack(10);
    ASSERT_TRUE(good.has_value());
    EXPECT_EQ(good->range, -0.5);
    EXPECT_EQ(good->gain, 1e308);
    EXPECT_EQ(good->frequency, 3);
    EXPECT_EQ(good->pingRate, 4);
    EXPECT_EQ(good->bandwidth, 256);
    EXPECT_EQ(good->speedOfSound, 1480.5);
    EXPECT_EQ(good->salinity, 35.0);
    EXPECT_EQ(good->gamma, -1);
    EXPECT_TRUE(good->gainAssist);
}

} // namespace
