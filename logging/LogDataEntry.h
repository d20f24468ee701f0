#ifndef CN_LOG_DATA_ENTRY_H
#define CN_LOG_DATA_ENTRY_H

/* One logged record: its data source, a data type of the recorder's choosing, the payload bytes and a time stamp in
 * milliseconds since the Unix epoch. */

#include "logging/LogDataSource.h"
#include "logging/LoggingExport.h"

#include <stdint.h>

#ifdef __cplusplus
namespace CorvaneNerith::Logging {
struct DataEntry;
}
typedef CorvaneNerith::Logging::DataEntry* CN_LogDataEntry_p;
extern "C" {
#else
typedef struct CN_LogDataEntry* CN_LogDataEntry_p;
#endif

/* Copies the source's id as it is at the call and the payload; the time stamp is now. */
CN_LOGGING_EXPORT CN_LogDataEntry_p CN_LogDataEntry_Create(
    CN_LogDataSource_p source, int32_t type, const void* data, uint64_t size);
CN_LOGGING_EXPORT void CN_LogDataEntry_Destroy(CN_LogDataEntry_p entry);
CN_LOGGING_EXPORT void CN_LogDataEntry_GetDataSourceId(CN_LogDataEntry_p entry, int8_t* id);
CN_LOGGING_EXPORT void CN_LogDataEntry_GetType(CN_LogDataEntry_p entry, int32_t* type);
CN_LOGGING_EXPORT void CN_LogDataEntry_GetData(CN_LogDataEntry_p entry, uint64_t* size, const void** data);
CN_LOGGING_EXPORT void CN_LogDataEntry_GetTimestamp(CN_LogDataEntry_p entry, int64_t* timestamp);
CN_LOGGING_EXPORT void CN_LogDataEntry_SetTimestamp(CN_LogDataEntry_p entry, int64_t timestamp);

#ifdef __cplusplus
}
#endif

#endif
