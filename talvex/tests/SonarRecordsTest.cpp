/*
 * Fixes the defaults and copy behaviour of the plain records in TalvexSonar. Some of it is checked
 * at compile time by static_assert, so a breach stops the build; the rest runs as tests. The
 * default operation parameters are also passed through buildFireMessage, which ties them to the
 * bytes of the message.
 */
#include "talvex/MessageBuilding/BuildingFunctions.h"
#include "talvex/TalvexSonar.h"

#include <gtest/gtest.h>
#include <type_traits>

using namespace CorvaneNerith::Talvex;

static_assert(std::is_nothrow_default_constructible_v<TalvexSonar::OperationParameters>);
// Holds only as long as the struct has no member that manages memory, such as a std::string.
static_assert(std::is_trivially_copyable_v<TalvexSonar::OperationParameters>);
static_assert(std::is_copy_constructible_v<TalvexSonar::DeviceInfo>);
static_assert(std::is_default_constructible_v<TalvexSonar::DeviceInfo>);
static_assert(sizeof(TalvexSonar::PingControl) == 4);

namespace {

TEST(SonarRecords, DeviceInfoDefaults)
{
    const TalvexSonar::DeviceInfo info;
    EXPECT_EQ(info.ip, "no ip");
    EXPECT_EQ(info.subnetMask, "no subnet");
    EXPECT_EQ(static_cast<std::uint32_t>(info.modelNumber), 0xFFFFu) << "all 16 bits set, not -1 in a wider field";
    EXPECT_EQ(info.serialNumber, 0u);
    EXPECT_EQ(info.firmwareVersion, "N/A");
    EXPECT_FALSE(info.available);
    EXPECT_EQ(info.lastSeen.time_since_epoch().count(), 0);
    // A default spec is blank and differs from the table's "Unknown" row, which has that name and
    // a range of 1 to 30.
    EXPECT_EQ(info.spec.name, "");
    EXPECT_FALSE(info.spec.dualFrequency);
    EXPECT_EQ(info.spec.primaryFrequency, 0);
    EXPECT_EQ(info.spec.primaryMaxRange, 0.0f);
    EXPECT_EQ(info.spec.secondaryFrequency, 0);
    EXPECT_EQ(info.spec.secondaryMaxRange, 0.0f);
    EXPECT_FALSE(info.capabilities.pressureSensorEquipped);
    EXPECT_FALSE(info.capabilities.ahrsEquipped);
}

TEST(SonarRecords, OperationParametersDefaults)
{
    const TalvexSonar::OperationParameters parameters;
    EXPECT_EQ(parameters.range, 2.5);
    EXPECT_EQ(parameters.gain, 50.0);
    EXPECT_EQ(parameters.frequency, Frequency::Primary);
    EXPECT_EQ(parameters.pingRate, PingRate::Rate15Hz);
    EXPECT_EQ(parameters.bandwidth, 255);
    EXPECT_FALSE(parameters.lowPowerMode);
    EXPECT_FALSE(parameters.gainAssist);
    EXPECT_TRUE(parameters.gainBoost);
    EXPECT_FALSE(parameters.fullBeams);
    EXPECT_EQ(parameters.speedOfSound, 0.0);
    EXPECT_EQ(parameters.salinity, 0.0);
    EXPECT_EQ(parameters.gamma, 128);

    // With the last argument true and the three optional flags off, byte 20 is 0x09; byte 53 is 4
    // because gainBoost is on by default.
    const auto fire = MessageBuilding::buildFireMessage(parameters, 1, true);
    EXPECT_EQ(fire[20], std::byte {0x09});
    EXPECT_EQ(fire[53], std::byte {4});
}

TEST(SonarRecords, CopiesAreIndependent)
{
    TalvexSonar::DeviceInfo info;
    info.ip = "192.168.1.10";
    info.spec.name = "R38w";
    TalvexSonar::DeviceInfo copy = info;
    copy.ip = "10.0.0.1";
    copy.spec.name = "other";
    EXPECT_EQ(info.ip, "192.168.1.10");
    EXPECT_EQ(info.spec.name, "R38w");

    EXPECT_EQ(static_cast<std::uint32_t>(TalvexSonar::PingControl {}), 0u);
}

} // namespace
