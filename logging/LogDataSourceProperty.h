#ifndef CN_LOG_DATA_SOURCE_PROPERTY_H
#define CN_LOG_DATA_SOURCE_PROPERTY_H

/* One named value of a data source: a 32-bit or 64-bit integer, a double or a text. Every integer read back from a
 * file is 64 bits wide; both integer getters accept only that, so a property just made with
 * CN_LogDataSourceProperty_CreateInt32 answers neither until it has been stored and read back. */

#include "logging/LogDataSource.h"
#include "logging/LoggingExport.h"

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
namespace CorvaneNerith::Logging {
struct DataSourceProperty;
}
typedef CorvaneNerith::Logging::DataSourceProperty* CN_LogDataSourceProperty_p;
extern "C" {
#else
typedef struct CN_LogDataSourceProperty* CN_LogDataSourceProperty_p;
#endif

/* Each copies the source's id as it is at the call: add the source to its file first. */
CN_LOGGING_EXPORT CN_LogDataSourceProperty_p CN_LogDataSourceProperty_CreateInt32(
    CN_LogDataSource_p source, const char* name, int32_t value);
CN_LOGGING_EXPORT CN_LogDataSourceProperty_p CN_LogDataSourceProperty_CreateInt64(
    CN_LogDataSource_p source, const char* name, int64_t value);
CN_LOGGING_EXPORT CN_LogDataSourceProperty_p CN_LogDataSourceProperty_CreateDouble(
    CN_LogDataSource_p source, const char* name, double value);
CN_LOGGING_EXPORT CN_LogDataSourceProperty_p CN_LogDataSourceProperty_CreateString(
    CN_LogDataSource_p source, const char* name, const char* value);
CN_LOGGING_EXPORT void CN_LogDataSourceProperty_Destroy(CN_LogDataSourceProperty_p property);
CN_LOGGING_EXPORT void CN_LogDataSourceProperty_GetDataSourceId(CN_LogDataSourceProperty_p property, int8_t* id);
CN_LOGGING_EXPORT void CN_LogDataSourceProperty_GetPropertyName(CN_LogDataSourceProperty_p property, const char** name);
/* The getters of the value give false, writing nothing, when it is of another kind. GetInt32 gives the low 32 bits
 * of the 64-bit integer. */
CN_LOGGING_EXPORT bool CN_LogDataSourceProperty_GetInt32(CN_LogDataSourceProperty_p property, int32_t* value);
CN_LOGGING_EXPORT bool CN_LogDataSourceProperty_GetInt64(CN_LogDataSourceProperty_p property, int64_t* value);
CN_LOGGING_EXPORT bool CN_LogDataSourceProperty_GetDouble(CN_LogDataSourceProperty_p property, double* value);
CN_LOGGING_EXPORT bool CN_LogDataSourceProperty_GetString(CN_LogDataSourceProperty_p property, const char** value);

#ifdef __cplusplus
}
#endif

#endif
