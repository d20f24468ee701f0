/*
 * Makes, reads and frees single metadata records for callers of the C interface. The creators go
 * through createMetadata, where an exception such as running out of memory becomes a NULL handle
 * instead of crossing into C. The caller owns the record until CN_LogMetadata_Destroy, and the key
 * pointer handed out points into it.
 */
#include "logging/LogMetadata.h"

#include "logging/LogFile_p.h"
#include "logging/LogRecords.h"

using CorvaneNerith::Logging::PropertyValue;
using namespace CorvaneNerith::Logging::Flat;

namespace {

// Names the alternative by the decayed type of value, so that a 32-bit integer is held as one and
// not widened.
template <typename T> CN_LogMetadata_p createMetadata(const char* key, T&& value) noexcept
{
    return guarded<CN_LogMetadata_p>(nullptr, nullptr, [&] {
        return new LogMetadataEntry {key, PropertyValue(std::in_place_type<std::decay_t<T>>, std::forward<T>(value))};
    });
}

} // namespace

extern "C" {

CN_LogMetadata_p CN_LogMetadata_CreateInt32(const char* key, int32_t value)
{
    return createMetadata(key, std::int32_t {value});
}

CN_LogMetadata_p CN_LogMetadata_CreateInt64(const char* key, int64_t value)
{
    return createMetadata(key, std::int64_t {value});
}

CN_LogMetadata_p CN_LogMetadata_CreateDouble(const char* key, double value)
{
    return createMetadata(key, double {value});
}

CN_LogMetadata_p CN_LogMetadata_CreateString(const char* key, const char* value)
{
    // The text is copied before createMetadata is entered, so a failing copy is caught only by
    // this outer guard.
    return guarded<CN_LogMetadata_p>(nullptr, nullptr, [&] { return createMetadata(key, std::string(value)); });
}

void CN_LogMetadata_Destroy(CN_LogMetadata_p metadata)
{
    delete metadata;
}

bool CN_LogMetadata_GetInt32(CN_LogMetadata_p metadata, int32_t* value)
{
    // 4294967301, which is 2^32 + 5, reads as 5.
    return getValue(metadata->value, value);
}

bool CN_LogMetadata_GetInt64(CN_LogMetadata_p metadata, int64_t* value)
{
    return getValue(metadata->value, value);
}

bool CN_LogMetadata_GetDouble(CN_LogMetadata_p metadata, double* value)
{
    return getValue(metadata->value, value);
}

void CN_LogMetadata_GetKey(CN_LogMetadata_p metadata, const char** key)
{
    *key = metadata->key.c_str();
}

bool CN_LogMetadata_GetString(CN_LogMetadata_p metadata, const char** value)
{
    return getText(metadata->value, value);
}
}
