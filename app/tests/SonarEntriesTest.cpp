// How sonar data sits in log files: the recording's source, its properties and entry types, and reading entries back.
#include "app/SonarLog/SonarEntries.h"

#include "app/testing/SonarLogFiles.h"
#include "core/testing/TemporaryFolder.h"
#include "logging/SqliteLogFile.h"
#include "talvex/MessageParsing/BadlyFormedMessageError.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace CorvaneNerith::TalvexLumora;
using namespace CorvaneNerith::TalvexLumora::Testing;
using CorvaneNerith::Talvex::ModelNumber;
using CorvaneNerith::Talvex::Testing::PingLayout;
using CorvaneNerith::Testing::TemporaryFolder;
namespace Logging = CorvaneNerith::Logging;
namespace Talvex = CorvaneNerith::Talvex;

namespace {

// A model number without a known name still gives a usable source name, and a message version
// other than 2 falls back to the version-1 entry type instead of failing.
TEST(SonarEntriesTest, TheSourceIsNamedAfterTheModelAndEntriesByMessageVersion)
{
    EXPECT_EQ(SonarEntries::getSourceName(ModelNumber {1032}), "Talvex R38w");
    EXPECT_EQ(SonarEntries::getSourceName(ModelNumber {4242}), "Talvex Unknown");
    EXPECT_EQ(SonarEntries::getEntryType(1), SonarEntries::PingResultV1);
    EXPECT_EQ(SonarEntries::getEntryType(2), SonarEntries::PingResultV2);
    // The live path reads them with the version-1 layout, and so must a reader of the file.
    EXPECT_EQ(SonarEntries::getEntryType(0), SonarEntries::PingResultV1);
    EXPECT_EQ(SonarEntries::getEntryType(7), SonarEntries::PingResultV1);
}

// One file to build and the sonar that must be found in it. A source without a serial number gets
// no model number either, which stands for a source whose properties are missing.
struct IdentifyCase
{
    const char* name;
    std::vector<std::pair<CN_LogDataSourceType, std::optional<std::uint32_t>>> sources; // type, serial (model 1041)
    std::uint32_t serialNumber;
    std::string modelName;
};

TEST(SonarEntriesTest, TheSonarOfAFileIsThatOfItsFirstSonarSource)
{
    // The serial 0x80000001 is 2147483649 and would turn negative if it passed through a signed
    // 32-bit number. In "first sonar wins" the source of unknown type comes first and is skipped,
    // so serial 2 is found and not 1. Where nothing can be found the answer is serial 0 and
    // "Unknown", not an error.
    const std::vector<IdentifyCase> cases {
        {"one sonar", {{CN_LogDataSourceType_Sonar, 1234u}}, 1234, "R14e"},
        {"serial beyond 2^31", {{CN_LogDataSourceType_Sonar, 0x80000001u}}, 0x80000001u, "R14e"},
        {"first sonar wins",
            {{CN_LogDataSourceType_Unknown, 1u}, {CN_LogDataSourceType_Sonar, 2u}, {CN_LogDataSourceType_Sonar, 3u}}, 2,
            "R14e"},
        {"properties missing", {{CN_LogDataSourceType_Sonar, std::nullopt}}, 0, "Unknown"},
        {"no sonar source", {{CN_LogDataSourceType_Unknown, 99u}}, 0, "Unknown"},
        {"no source at all", {}, 0, "Unknown"},
    };
    for (const auto& c : cases) {
        TemporaryFolder folder;
        const std::string path = folder.pathOf("file.talvex");
        {
            // The inner scope destroys the builder before the file is opened again for reading.
            LogFileBuilder builder(path);
            for (const auto& [type, serial] : c.sources) {
                // The serial and the model number are given together or not at all.
                builder.addSource(type, "source", serial, serial ? std::optional<std::uint16_t>(1041) : std::nullopt);
            }
        }
        const Logging::SqliteLogFile file {std::filesystem::path(path)};
        const auto sonar = SonarEntries::identifySonar(file);
        EXPECT_EQ(sonar.serialNumber, c.serialNumber) << c.name;
        EXPECT_EQ(sonar.modelName, c.modelName) << c.name;
    }
}

// The sensors a recording's sonar said it has travel with the file; a file that does not say about both says nothing.
TEST(SonarEntriesTest, TheSensorsOfTheSonarAreKeptWithItsSource)
{
    using Capabilities = std::optional<Talvex::SonarCapabilities>;
    // Each case writes the capabilities, may delete some of the properties again, and then names
    // what must be read back. No value means that the file does not say, which differs from a
    // sonar known to have no sensors.
    const struct
    {
        const char* name;
        Capabilities written;
        std::vector<const char*> dropped; // properties taken out again
        Capabilities read;
    } cases[] = {
        {"no sensors", Talvex::SonarCapabilities {false, false}, {}, Talvex::SonarCapabilities {false, false}},
        {"both sensors", Talvex::SonarCapabilities {true, true}, {}, Talvex::SonarCapabilities {true, true}},
        {"pressure only", Talvex::SonarCapabilities {true, false}, {}, Talvex::SonarCapabilities {true, false}},
        {"not known when recorded", std::nullopt, {}, std::nullopt},
        {"only one of the two", Talvex::SonarCapabilities {true, true}, {SonarEntries::ahrsKey}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryFolder folder;
        const std::string path = folder.pathOf("file.talvex");
        {
            Logging::SqliteLogFile file(path, "UTC", "Talvex Lumora", "2.3.0", 0, 1700000000000);
            Logging::DataSource source;
            source.type = SonarEntries::sourceType;
            source.name = "Talvex R14e";
            ASSERT_TRUE(file.addDataSource(source));
            // The properties refer to their source by its id, so the source is added first and its
            // id is passed on.
            for (const auto& property :
                SonarEntries::makeSourceProperties(source.dataSourceId, 77, ModelNumber {1041}, c.written)) {
                ASSERT_TRUE(file.addDataSourceProperty(property));
            }
        }
        for (const char* key : c.dropped) {
            // The writer stores both sensors or neither, so a file that holds only one of them has
            // to be made by deleting a row.
            querySql(path, std::string("DELETE FROM dataSourceProperties WHERE key = '") + key + "';");
        }
        const auto sonar = SonarEntries::identifySonar(Logging::SqliteLogFile {std::filesystem::path(path)});
        // The serial number is read in every case, so missing sensor properties do not cost the
        // file its identity.
        EXPECT_EQ(sonar.serialNumber, 77u);
        // An assertion and not an expectation, because the lines below dereference the value and
        // may run only when both sides agree that there is one.
        ASSERT_EQ(sonar.capabilities.has_value(), c.read.has_value());
        if (c.read) {
            EXPECT_EQ(sonar.capabilities->pressureSensorEquipped, c.read->pressureSensorEquipped);
            EXPECT_EQ(sonar.capabilities->ahrsEquipped, c.read->ahrsEquipped);
        }
    }
}

// What the sonar cannot measure becomes not a number, the attitude also where the ping carries none; the rest stays.
TEST(SonarEntriesTest, ReadingsASonarCannotTakeAreNotNumbers)
{
    const struct
    {
        const char* name;
        Talvex::SonarCapabilities capabilities;
        bool attitudeInPing;
        bool pressureKept;
        // Has three outcomes: true for finite angles, false for an attitude that is present but
        // not a number, and none for no attitude at all. A sonar without the sensor ends with
        // false even where the ping carried no attitude, while one with the sensor leaves the
        // missing attitude missing.
        std::optional<bool> attitudeKept; // none: no attitude
    } cases[] = {
        {"both sensors, version 2", {true, true}, true, true, true},
        {"both sensors, version 1", {true, true}, false, true, std::nullopt},
        {"no sensors, version 2", {false, false}, true, false, false},
        {"no sensors, version 1", {false, false}, false, false, false},
        {"no AHRS", {true, false}, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SonarEntries::SonarReading reading;
        // All three readings start finite, so a pressure that is not finite afterwards can only
        // come from dropUnmeasured.
        reading.conditions = Talvex::EnvironmentalConditions {150000.0, 288.15, 35.0};
        if (c.attitudeInPing) {
            reading.attitude = CorvaneNerith::DataProcessing::Orientation::Attitude {2.0f, -3.0f, 0.0f};
        }
        SonarEntries::dropUnmeasured(reading, c.capabilities);
        EXPECT_EQ(std::isfinite(reading.conditions->pressure), c.pressureKept);
        // Temperature and salinity depend on neither capability and must come through exactly,
        // whatever the sonar lacks.
        EXPECT_EQ(reading.conditions->temperature, 288.15);
        EXPECT_EQ(reading.conditions->salinity, 35.0);
        ASSERT_EQ(reading.attitude.has_value(), c.attitudeKept.has_value());
        if (c.attitudeKept) {
            EXPECT_EQ(std::isfinite(reading.attitude->pitch), *c.attitudeKept);
            EXPECT_EQ(std::isfinite(reading.attitude->roll), *c.attitudeKept);
        }
    }
    // A frame that held no ping gains nothing.
    SonarEntries::SonarReading nothing;
    // Having no sensors is the strict case: the same capabilities give an attitude to a ping that
    // carries none, but here there are no conditions either, so nothing may be added.
    SonarEntries::dropUnmeasured(nothing, {false, false});
    EXPECT_FALSE(nothing.conditions || nothing.attitude);
}

// A zone name that cannot be used and a missing entry both end in UTC, so a reader gets a valid
// zone in each of these cases and needs no error path.
TEST(SonarEntriesTest, TheTimeZoneIsUtcUnlessTheFileNamesAValidOne)
{
    const std::vector<std::pair<std::optional<std::string>, std::string>> cases {
        {"Pacific/Auckland", "Pacific/Auckland"},
        {"Not/AZone", "UTC"},
        {"", "UTC"},
        {std::nullopt, "UTC"},
    };
    for (const auto& [stored, expected] : cases) {
        TemporaryFolder folder;
        const std::string path = folder.pathOf("file.talvex");
        {
            LogFileBuilder builder(path, 0, stored.value_or("UTC"));
        }
        if (!stored) {
            // The builder is always given a zone, so the missing entry is made by deleting its row
            // afterwards.
            executeSql(path, "DELETE FROM metadata WHERE key = 'currentTimeZone';");
        }
        const Logging::SqliteLogFile file {std::filesystem::path(path)};
        EXPECT_EQ(SonarEntries::readTimeZone(file), expected) << stored.value_or("(missing)");
    }
}

// Fills in only the two fields these tests depend on, the type that selects the layout and the
// bytes to be read. The payload is taken by value and moved into the entry.
Logging::DataEntry entryOf(std::int32_t type, Bytes payload)
{
    Logging::DataEntry entry;
    entry.type = type;
    entry.payload = std::move(payload);
    return entry;
}

// The entry's type alone selects the layout: 0 for version 1, 1 for version 2 and 2 for full fire.
// The expected ranges differ from each other, and only the version-2 entry carries an attitude.
TEST(SonarEntriesTest, EachEntryTypeIsReadWithItsOwnLayout)
{
    auto v2 = Talvex::Testing::makePingContent(PingLayout::Version2, 6, 3);
    v2.pitch = 4.5;
    v2.roll = -12.0;
    v2.pressureBar = 2.0;
    const struct
    {
        std::int32_t type;
        Bytes payload;
        double range;
        bool attitude;
    } cases[] = {
        {0, makePingMessage(PingLayout::Version1, 5), 1.5, false},
        {1, Talvex::Testing::writePingResult(PingLayout::Version2, v2), 12.5, true},
        {2, makePingMessage(PingLayout::FullFire, 20), 3.0, false},
    };
    for (const auto& c : cases) {
        const auto reading = SonarEntries::readEntry(entryOf(c.type, c.payload));
        ASSERT_TRUE(reading.image.has_value()) << c.type;
        EXPECT_DOUBLE_EQ(reading.image->getRange(), c.range) << c.type;
        EXPECT_TRUE(reading.conditions.has_value()) << c.type;
        EXPECT_EQ(reading.attitude.has_value(), c.attitude) << c.type;
    }
    const auto attitude = *SonarEntries::readEntry(entryOf(1, cases[1].payload)).attitude;
    EXPECT_FLOAT_EQ(attitude.pitch, 4.5f);
    EXPECT_FLOAT_EQ(attitude.roll, -12.0f);
    // The message holds bar and the reading holds pascals: 2.0 bar becomes 200000.
    EXPECT_DOUBLE_EQ(SonarEntries::readEntry(entryOf(1, cases[1].payload)).conditions->pressure, 200000.0);

    // Other types are frames without sonar data; their bytes are not looked at.
    const auto other = SonarEntries::readEntry(entryOf(3, Bytes(3)));
    EXPECT_FALSE(other.image || other.conditions || other.attitude);
}

TEST(SonarEntriesTest, DamagedEntriesAreRefusedWithTheParsersError)
{
    // A sound ping of type 0 is the starting point, so each damaged case differs from a readable
    // entry in one respect only.
    const Bytes ping = makePingMessage(PingLayout::Version1, 1);
    Bytes wrongMagic = ping;
    // Changes the first byte alone; the length and the rest of the message stay as they were.
    wrongMagic[0] = std::byte {0};
    const struct
    {
        const char* name;
        std::int32_t type;
        Bytes payload;
    } cases[] = {
        {"empty", 0, {}},
        {"shorter than a header", 1, Bytes(ping.begin(), ping.begin() + 10)},
        {"wrong magic", 0, wrongMagic},
        {"truncated", 0, Bytes(ping.begin(), ping.end() - 1)},
        {"version 1 bytes as version 2", 1, ping},
    };
    // The cases fail at different depths, from having no bytes at all to lacking just the last
    // one. In the final case the bytes are intact and only the type is wrong, so the layout must
    // be checked against the message. All of them have to give the same error type, so that a
    // caller needs one handler.
    for (const auto& c : cases) {
        EXPECT_THROW(
            SonarEntries::readEntry(entryOf(c.type, c.payload)), Talvex::MessageParsing::BadlyFormedMessageError)
            << c.name;
    }
}

} // namespace
