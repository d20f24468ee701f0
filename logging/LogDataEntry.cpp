/*
 * Wraps one record to be logged or one read from a file; its source id, type and payload are set
 * at creation, and the time stamp can still be changed before the entry goes to
 * CN_LogFile_LogData.
 */
#include "logging/LogDataEntry.h"

#include "core/ChronoFunctions.h"
#include "logging/LogFile_p.h"
#include "logging/LogRecords.h"

using CorvaneNerith::Logging::DataEntry;
using namespace CorvaneNerith::Logging::Flat;

extern "C" {

CN_LogDataEntry_p CN_LogDataEntry_Create(CN_LogDataSource_p source, int32_t type, const void* data, uint64_t size)
{
    return guarded<CN_LogDataEntry_p>(nullptr, nullptr, [&] {
        // The time stamp is taken here, not when the entry is logged, so an entry kept back for
        // 500 ms carries the earlier time unless SetTimestamp replaces it.
        return new DataEntry {
            0, source->dataSourceId, type, copyOf(data, size), CorvaneNerith::Chrono::msSinceUnixEpoch()};
    });
}

void CN_LogDataEntry_Destroy(CN_LogDataEntry_p entry)
{
    delete entry;
}

void CN_LogDataEntry_GetDataSourceId(CN_LogDataEntry_p entry, int8_t* id)
{
    *id = entry->dataSourceId;
}

void CN_LogDataEntry_GetType(CN_LogDataEntry_p entry, int32_t* type)
{
    *type = entry->type;
}

void CN_LogDataEntry_GetData(CN_LogDataEntry_p entry, uint64_t* size, const void** data)
{
    giveBytes(entry->payload, size, data);
}

void CN_LogDataEntry_GetTimestamp(CN_LogDataEntry_p entry, int64_t* timestamp)
{
    *timestamp = entry->timestamp;
}

void CN_LogDataEntry_SetTimestamp(CN_LogDataEntry_p entry, int64_t timestamp)
{
    entry->timestamp = timestamp;
}
}
