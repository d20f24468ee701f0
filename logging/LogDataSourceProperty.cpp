/*
 * Builds and reads named values of a data source. The four creators wrap their argument in a
 * PropertyValue of a fixed kind and pass it to one shared helper, which adds the source's id and
 * the name. The getters ask for one kind each and report by their result whether the value had it.
 */
#include "logging/LogDataSourceProperty.h"

#include "logging/LogFile_p.h"
#include "logging/LogRecords.h"

using CorvaneNerith::Logging::DataSourceProperty;
using CorvaneNerith::Logging::PropertyValue;
using namespace CorvaneNerith::Logging::Flat;

namespace {

// Takes the value by rvalue so that a text is moved into the record, not copied again. Gives null
// when the record or the copy of the name cannot be allocated.
CN_LogDataSourceProperty_p createProperty(CN_LogDataSource_p source, const char* name, PropertyValue&& value) noexcept
{
    return guarded<CN_LogDataSourceProperty_p>(nullptr, nullptr, [&] {
        return new DataSourceProperty {source->dataSourceId, name, std::move(value)};
    });
}

} // namespace

extern "C" {

CN_LogDataSourceProperty_p CN_LogDataSourceProperty_CreateInt32(
    CN_LogDataSource_p source, const char* name, int32_t value)
{
    // Naming the alternative fixes the stored kind, so the variant does not choose among the
    // numeric types by conversion.
    return createProperty(source, name, PropertyValue(std::in_place_type<std::int32_t>, value));
}

CN_LogDataSourceProperty_p CN_LogDataSourceProperty_CreateInt64(
    CN_LogDataSource_p source, const char* name, int64_t value)
{
    return createProperty(source, name, PropertyValue(std::in_place_type<std::int64_t>, value));
}

CN_LogDataSourceProperty_p CN_LogDataSourceProperty_CreateDouble(
    CN_LogDataSource_p source, const char* name, double value)
{
    return createProperty(source, name, PropertyValue(std::in_place_type<double>, value));
}

CN_LogDataSourceProperty_p CN_LogDataSourceProperty_CreateString(
    CN_LogDataSource_p source, const char* name, const char* value)
{
    // The text is copied into the PropertyValue before createProperty is entered, outside that
    // helper's guard, so this outer guard is needed for a failed allocation. The numeric creators
    // allocate nothing at that point.
    return guarded<CN_LogDataSourceProperty_p>(nullptr, nullptr,
        [&] { return createProperty(source, name, PropertyValue(std::in_place_type<std::string>, value)); });
}

void CN_LogDataSourceProperty_Destroy(CN_LogDataSourceProperty_p property)
{
    delete property;
}

void CN_LogDataSourceProperty_GetDataSourceId(CN_LogDataSourceProperty_p property, int8_t* id)
{
    *id = property->dataSourceId;
}

void CN_LogDataSourceProperty_GetPropertyName(CN_LogDataSourceProperty_p property, const char** name)
{
    *name = property->key.c_str();
}

bool CN_LogDataSourceProperty_GetInt32(CN_LogDataSourceProperty_p property, int32_t* value)
{
    // A stored 4294967301, which is 2^32 + 5, comes back as 5; use GetInt64 where values may
    // exceed 32 bits.
    return getValue(property->value, value);
}

bool CN_LogDataSourceProperty_GetInt64(CN_LogDataSourceProperty_p property, int64_t* value)
{
    return getValue(property->value, value);
}

bool CN_LogDataSourceProperty_GetDouble(CN_LogDataSourceProperty_p property, double* value)
{
    return getValue(property->value, value);
}

bool CN_LogDataSourceProperty_GetString(CN_LogDataSourceProperty_p property, const char** value)
{
    return getText(property->value, value);
}
}
