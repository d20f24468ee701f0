#pragma once

#include "logging/LogDataSourceType.h"
#include "logging/LogFileInterface.h"
#include "logging/LogRecords.h"
#include "talvex/Attitude.h"
#include "talvex/EnvironmentalConditions.h"
#include "talvex/SonarCapabilities.h"
#include "talvex/TalvexImage.h"
#include "talvex/TalvexTypes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// How the program keeps sonar data in log files, written by the recording and read by playback and the exports, so
// that every file one of them writes stays readable by all the others.
//
// A recording declares one data source of type sonar, named "Talvex " and the model's name, with the properties
// "serialNumber" and "modelNumber" (32-bit integers). Each ping result becomes one entry whose payload is the whole
// message as received, header first, and whose type says how to read it. Free functions without state: any thread.
namespace CorvaneNerith::TalvexLumora::SonarEntries {

constexpr CN_LogDataSourceType sourceType = CN_LogDataSourceType_Sonar;

// The meaning of an entry's type.
enum EntryType : std::int32_t
{
    PingResultV1 = 0,
    PingResultV2 = 1,
    // Only in files converted from the older format.
    FullFireResult = 2,
};

constexpr const char* serialNumberKey = "serialNumber";
constexpr const char* modelNumberKey = "modelNumber";
// Which sensors the sonar said it has (32-bit integers, 1 fitted, 0 not), so that playback shows what it could not
// measure as live operation did. Files written before these were kept lack them.
constexpr const char* pressureSensorKey = "pressureSensorEquipped";
constexpr const char* ahrsKey = "ahrsEquipped";

// "Talvex " and the model's name, the "Unknown" row's name for a number the model table does not list.
std::string getSourceName(Talvex::ModelNumber modelNumber);

// The entry type of a ping result of the given message version. The live path reads every version but 2 with the
// version-1 layout, so those are recorded as version 1 and read back the same way.
EntryType getEntryType(int messageVersion);

// The properties that describe the sonar of a recording's source, in the order they are added; the sensors only
// when known.
std::vector<Logging::DataSourceProperty> makeSourceProperties(std::int8_t dataSourceId, std::uint32_t serialNumber,
    Talvex::ModelNumber modelNumber, std::optional<Talvex::SonarCapabilities> capabilities = std::nullopt);

// The sonar a file was recorded from: the properties of its first sonar source, 0 where missing or without such a
// source (model "Unknown").
struct SonarOfFile
{
    std::uint32_t serialNumber = 0;
    Talvex::ModelNumber modelNumber {};
    std::string modelName;
    // None unless the file says about both sensors.
    std::optional<Talvex::SonarCapabilities> capabilities;
};
// From the given sources of the file (those a player keeps) or, without them, from all the file's sources.
SonarOfFile identifySonar(const Logging::LogFileInterface& file, const std::vector<Logging::DataSource>& sources);
SonarOfFile identifySonar(const Logging::LogFileInterface& file);

// The time zone the file was recorded in (an IANA id); "UTC" when the file names none or one that is no valid zone.
std::string readTimeZone(const Logging::LogFileInterface& file);

// What one entry holds. Entries of other types hold nothing; they still count as frames.
struct SonarReading
{
    std::optional<Talvex::TalvexImage> image;
    std::optional<Talvex::EnvironmentalConditions> conditions;
    // Version-2 ping results only.
    std::optional<DataProcessing::Orientation::Attitude> attitude;
};
// Reads the stored message by the entry's type. Throws MessageParsing::BadlyFormedMessageError when the bytes are
// not a whole message of that kind (no header, a wrong magic, fields that do not fit); nothing is read then.
SonarReading readEntry(const Logging::DataEntry& entry);

// An attitude that was not measured: pitch and roll not a number, which displays show as not available.
DataProcessing::Orientation::Attitude notMeasuredAttitude();

// What the sonar says it cannot measure is not a reading: without a pressure sensor the pressure becomes not a
// number, and without an AHRS so do pitch and roll, also for a ping that carries no attitude at all. Displays show
// such values as not available. A reading without conditions (no ping read) stays as it is.
void dropUnmeasured(SonarReading& reading, const Talvex::SonarCapabilities& capabilities);

} // namespace CorvaneNerith::TalvexLumora::SonarEntries
