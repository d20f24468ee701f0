#ifndef CN_LOG_ENTRY_INDEX_FILTER_H
#define CN_LOG_ENTRY_INDEX_FILTER_H

/* Which entries a read selects: by data type, by data source id and by data source type. An empty list sets no
 * condition, a filled one requires the entry's value to be in it, and the conditions hold together; a new filter
 * selects every entry. */

#include "logging/LogDataSourceType.h"
#include "logging/LoggingExport.h"

#include <stdint.h>

#ifdef __cplusplus
namespace CorvaneNerith::Logging {
struct EntryIndexFilter;
}
typedef CorvaneNerith::Logging::EntryIndexFilter* CN_LogEntryIndexFilter_p;
extern "C" {
#else
typedef struct CN_LogEntryIndexFilter* CN_LogEntryIndexFilter_p;
#endif

CN_LOGGING_EXPORT CN_LogEntryIndexFilter_p CN_LogEntryIndexFilter_Create(void);
CN_LOGGING_EXPORT void CN_LogEntryIndexFilter_Destroy(CN_LogEntryIndexFilter_p filter);
CN_LOGGING_EXPORT void CN_LogEntryIndexFilter_AddDataType(CN_LogEntryIndexFilter_p filter, int32_t type);
CN_LOGGING_EXPORT void CN_LogEntryIndexFilter_AddDataSource(CN_LogEntryIndexFilter_p filter, int8_t dataSourceId);
CN_LOGGING_EXPORT void CN_LogEntryIndexFilter_AddDataSourceType(
    CN_LogEntryIndexFilter_p filter, CN_LogDataSourceType type);

#ifdef __cplusplus
}
#endif

#endif
