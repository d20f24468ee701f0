#ifndef CN_LOG_METADATA_H
#define CN_LOG_METADATA_H

/* One key of a log file's metadata with its value: a 32-bit or 64-bit integer, a double or a text. As with data
 * source properties, the integer getters accept only the 64-bit integers that values read from a file hold. */

#include "logging/LoggingExport.h"

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
struct LogMetadataEntry;
typedef LogMetadataEntry* CN_LogMetadata_p;
extern "C" {
#else
typedef struct CN_LogMetadata* CN_LogMetadata_p;
#endif

CN_LOGGING_EXPORT CN_LogMetadata_p CN_LogMetadata_CreateInt32(const char* key, int32_t value);
CN_LOGGING_EXPORT CN_LogMetadata_p CN_LogMetadata_CreateInt64(const char* key, int64_t value);
CN_LOGGING_EXPORT CN_LogMetadata_p CN_LogMetadata_CreateDouble(const char* key, double value);
CN_LOGGING_EXPORT CN_LogMetadata_p CN_LogMetadata_CreateString(const char* key, const char* value);
CN_LOGGING_EXPORT void CN_LogMetadata_Destroy(CN_LogMetadata_p metadata);
/* The key, so that a caller of CN_LogFile_GetAllMetadata can tell the values apart; valid while the handle is. */
CN_LOGGING_EXPORT void CN_LogMetadata_GetKey(CN_LogMetadata_p metadata, const char** key);
/* False, writing nothing, when the value is of another kind; GetInt32 gives the low 32 bits. */
CN_LOGGING_EXPORT bool CN_LogMetadata_GetInt32(CN_LogMetadata_p metadata, int32_t* value);
CN_LOGGING_EXPORT bool CN_LogMetadata_GetInt64(CN_LogMetadata_p metadata, int64_t* value);
CN_LOGGING_EXPORT bool CN_LogMetadata_GetDouble(CN_LogMetadata_p metadata, double* value);
CN_LOGGING_EXPORT bool CN_LogMetadata_GetString(CN_LogMetadata_p metadata, const char** value);

#ifdef __cplusplus
}
#endif

#endif
