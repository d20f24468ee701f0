#ifndef CN_LOG_CONFIG_H
#define CN_LOG_CONFIG_H

/* What new log files are created with: the application's name and version, the time zone of the recording and the
 * compression level of payloads. */

#include "logging/LogError.h"
#include "logging/LoggingExport.h"

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
namespace CorvaneNerith::Logging {
struct LogConfig;
}
typedef CorvaneNerith::Logging::LogConfig* CN_LogConfig_p;
extern "C" {
#else
typedef struct CN_LogConfig* CN_LogConfig_p;
#endif

/* Compression level -1: zlib's default level. */
CN_LOGGING_EXPORT CN_LogConfig_p CN_LogConfig_Create(
    const char* applicationName, const char* applicationVersion, const char* timeZone);
CN_LOGGING_EXPORT void CN_LogConfig_Destroy(CN_LogConfig_p config);
CN_LOGGING_EXPORT void CN_LogConfig_GetTimeZone(CN_LogConfig_p config, const char** timeZone);
/* True unless memory runs out. */
CN_LOGGING_EXPORT bool CN_LogConfig_SetTimeZone(CN_LogConfig_p config, const char* timeZone);
CN_LOGGING_EXPORT void CN_LogConfig_GetCompressionLevel(CN_LogConfig_p config, int8_t* level);
/* -1 zlib's default level, 0 payloads stored raw, 1 to 9 that zlib level; any other level is refused and the
 * configuration keeps its level. */
CN_LOGGING_EXPORT bool CN_LogConfig_SetCompressionLevel(CN_LogConfig_p config, int8_t level, CN_LogError_p* error);

#ifdef __cplusplus
}
#endif

#endif
