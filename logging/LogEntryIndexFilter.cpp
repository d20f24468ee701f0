/*
 * Collects the conditions that CN_LogFile_GetEntryIndex and CN_LogFile_ReadEntries select by; with
 * types 1 and 2 and source 3 added, an entry of type 2 from source 3 matches, and one of type 2
 * from source 4 does not.
 */
#include "logging/LogEntryIndexFilter.h"

#include "logging/EntryIndexFilter.h"
#include "logging/LogFile_p.h"

using CorvaneNerith::Logging::EntryIndexFilter;
using namespace CorvaneNerith::Logging::Flat;

extern "C" {

CN_LogEntryIndexFilter_p CN_LogEntryIndexFilter_Create(void)
{
    return create<EntryIndexFilter>();
}

void CN_LogEntryIndexFilter_Destroy(CN_LogEntryIndexFilter_p filter)
{
    delete filter;
}

void CN_LogEntryIndexFilter_AddDataType(CN_LogEntryIndexFilter_p filter, int32_t type)
{
    // Duplicates are appended as they come and do not change what matches.
    quietly([&] { filter->dataTypes.push_back(type); });
}

void CN_LogEntryIndexFilter_AddDataSource(CN_LogEntryIndexFilter_p filter, int8_t dataSourceId)
{
    quietly([&] { filter->dataSourceIds.push_back(dataSourceId); });
}

void CN_LogEntryIndexFilter_AddDataSourceType(CN_LogEntryIndexFilter_p filter, CN_LogDataSourceType type)
{
    quietly([&] { filter->dataSourceTypes.push_back(type); });
}
}
