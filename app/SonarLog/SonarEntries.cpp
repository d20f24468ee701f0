/*
 * Translates between the sonar's data and what a log file holds. When writing, the sonar's
 * identity becomes integer properties of a data source, and identifySonar turns those properties
 * back into the same identity. When reading, an entry's type number picks the parser that fills a
 * reading. A reading can then be passed with the sonar's capabilities to dropUnmeasured, which
 * blanks what that sonar has no sensor for.
 */
#include "app/SonarLog/SonarEntries.h"

#include "talvex/MessageParsing/ParsingFunctions.h"
#include "talvex/ModelSpecs.h"

#include <QByteArray>
#include <QTimeZone>
#include <algorithm>
#include <limits>

namespace CorvaneNerith::TalvexLumora::SonarEntries {

namespace Parsing = Talvex::MessageParsing;

namespace {

constexpr const char* timeZoneKey = "currentTimeZone";
constexpr const char* defaultTimeZone = "UTC";

} // namespace

std::string getSourceName(Talvex::ModelNumber modelNumber)
{
    return "Talvex " + Talvex::ModelSpecs::getModelSpec(modelNumber).name;
}

// Every version other than 2 counts as the first format, 0 and 3 included. readEntry picks its
// parser by this type, so the two must agree.
EntryType getEntryType(int messageVersion)
{
    return messageVersion == 2 ? PingResultV2 : PingResultV1;
}

std::vector<Logging::DataSourceProperty> makeSourceProperties(std::int8_t dataSourceId, std::uint32_t serialNumber,
    Talvex::ModelNumber modelNumber, std::optional<Talvex::SonarCapabilities> capabilities)
{
    // Serial numbers above 2^31 keep their bits in the 32-bit integer and read back the same.
    std::vector<Logging::DataSourceProperty> properties = {
        {dataSourceId, serialNumberKey, static_cast<std::int32_t>(serialNumber)},
        {dataSourceId, modelNumberKey, static_cast<std::int32_t>(static_cast<std::uint16_t>(modelNumber))},
    };
    // Unknown capabilities write no property at all, rather than 0, so that identifySonar can tell
    // "not said" from "not equipped".
    if (capabilities) {
        properties.push_back({dataSourceId, pressureSensorKey, std::int32_t {capabilities->pressureSensorEquipped}});
        properties.push_back({dataSourceId, ahrsKey, std::int32_t {capabilities->ahrsEquipped}});
    }
    return properties;
}

SonarOfFile identifySonar(const Logging::LogFileInterface& file, const std::vector<Logging::DataSource>& sources)
{
    SonarOfFile sonar;
    // The first source of the sonar type decides; further ones are ignored.
    const auto source = std::find_if(sources.begin(), sources.end(),
        [](const Logging::DataSource& candidate) { return candidate.type == sourceType; });
    if (source != sources.end()) {
        // Undoes the cast made when writing: serial number 3000000000 is stored as -1294967296 and
        // becomes 3000000000 again here. A missing property reads as 0.
        sonar.serialNumber = static_cast<std::uint32_t>(
            Logging::getDataSourceProperty<std::int32_t>(file, source->dataSourceId, serialNumberKey, 0));
        sonar.modelNumber = Talvex::ModelNumber {static_cast<std::uint16_t>(
            Logging::getDataSourceProperty<std::int32_t>(file, source->dataSourceId, modelNumberKey, 0))};
        // -1: not said.
        const std::int32_t pressureSensor
            = Logging::getDataSourceProperty<std::int32_t>(file, source->dataSourceId, pressureSensorKey, -1);
        const std::int32_t ahrs = Logging::getDataSourceProperty<std::int32_t>(file, source->dataSourceId, ahrsKey, -1);
        // Both properties must be present. With only one, the capabilities stay unset, so nobody
        // takes a half-known sonar for a fully described one.
        if (pressureSensor >= 0 && ahrs >= 0) {
            sonar.capabilities = Talvex::SonarCapabilities {pressureSensor != 0, ahrs != 0};
        }
    }
    // Outside the branch on purpose: without a sonar source the name is still looked up, for the
    // model number the result started with.
    sonar.modelName = Talvex::ModelSpecs::getModelSpec(sonar.modelNumber).name;
    return sonar;
}

SonarOfFile identifySonar(const Logging::LogFileInterface& file)
{
    return identifySonar(file, file.getDataSources());
}

std::string readTimeZone(const Logging::LogFileInterface& file)
{
    const std::string zone = Logging::getMetadataValue<std::string>(file, timeZoneKey, defaultTimeZone);
    // Whatever names no zone would only mislead every clock shown from it.
    if (zone.empty() || !QTimeZone(QByteArray::fromStdString(zone)).isValid()) {
        // Missing, empty and unknown zones all end as UTC, so callers get a name that QTimeZone
        // accepts.
        return defaultTimeZone;
    }
    return zone;
}

SonarReading readEntry(const Logging::DataEntry& entry)
{
    SonarReading reading;
    // Other entry types are no error: they give an empty reading, and their payload never reaches
    // the parsers.
    if (entry.type != PingResultV1 && entry.type != PingResultV2 && entry.type != FullFireResult) {
        return reading;
    }
    // The parsers trust the caller for the header; a stored message is checked for it here.
    Parsing::readMessageHeader(entry.payload);
    // Handled apart because only this format's result supplies an attitude; for the two others the
    // reading's attitude is left as it started.
    if (entry.type == PingResultV2) {
        auto result = Parsing::parseSimplePingResultV2(entry.payload);
        reading.image = std::move(result.image);
        reading.conditions = result.conditions;
        reading.attitude = result.attitude;
        return reading;
    }
    auto result = entry.type == PingResultV1 ? Parsing::parseSimplePingResult(entry.payload)
                                             : Parsing::parseFullFireResult(entry.payload);
    reading.image = std::move(result.image);
    reading.conditions = result.conditions;
    return reading;
}

// The first two values are NaN and the third is 0. NaN compares unequal even to itself, so test
// for it with std::isnan, not with ==.
DataProcessing::Orientation::Attitude notMeasuredAttitude()
{
    const float notMeasured = std::numeric_limits<float>::quiet_NaN();
    return {notMeasured, notMeasured, 0.0f};
}

void dropUnmeasured(SonarReading& reading, const Talvex::SonarCapabilities& capabilities)
{
    // Without conditions the whole reading stays as it is, its attitude included.
    if (!reading.conditions) {
        return;
    }
    // A message carries a pressure even when no sensor measured it; NaN keeps that figure from
    // passing for a measurement.
    if (!capabilities.pressureSensorEquipped) {
        reading.conditions->pressure = std::numeric_limits<double>::quiet_NaN();
    }
    // Overwrites the attitude, and also sets one on a reading for which readEntry supplied none.
    if (!capabilities.ahrsEquipped) {
        reading.attitude = notMeasuredAttitude();
    }
}

} // namespace CorvaneNerith::TalvexLumora::SonarEntries
