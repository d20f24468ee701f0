#ifndef CN_LOG_DATA_SOURCE_H
#define CN_LOG_DATA_SOURCE_H

/* A producer of entries, such as a sonar. */

#include "logging/LogDataSourceType.h"
#include "logging/LoggingExport.h"

#include <stdint.h>

#ifdef __cplusplus
namespace CorvaneNerith::Logging {
struct DataSource;
}
typedef CorvaneNerith::Logging::DataSource* CN_LogDataSource_p;
extern "C" {
#else
typedef struct CN_LogDataSource* CN_LogDataSource_p;
#endif

/* Id -1 until a log file has stored the source. */
CN_LOGGING_EXPORT CN_LogDataSource_p CN_LogDataSource_Create(CN_LogDataSourceType type, const char* name);
CN_LOGGING_EXPORT void CN_LogDataSource_Destroy(CN_LogDataSource_p source);
/* -1 until CN_LogFile_AddDataSource has stored this source and written the new id into it; for a source read from
 * a file, its stored id. */
CN_LOGGING_EXPORT void CN_LogDataSource_GetId(CN_LogDataSource_p source, int8_t* id);
CN_LOGGING_EXPORT void CN_LogDataSource_GetType(CN_LogDataSource_p source, CN_LogDataSourceType* type);
CN_LOGGING_EXPORT void CN_LogDataSource_GetName(CN_LogDataSource_p source, const char** name);

#ifdef __cplusplus
}
#endif

#endif
