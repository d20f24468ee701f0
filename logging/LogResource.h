#ifndef CN_LOG_RESOURCE_H
#define CN_LOG_RESOURCE_H

/* A named byte string stored in a log file, such as its thumbnail. */

#include "logging/LoggingExport.h"

#include <stdint.h>

#ifdef __cplusplus
struct LogResourceEntry;
typedef LogResourceEntry* CN_LogResource_p;
extern "C" {
#else
typedef struct CN_LogResource* CN_LogResource_p;
#endif

CN_LOGGING_EXPORT CN_LogResource_p CN_LogResource_Create(const char* name, const void* data, uint64_t size);
CN_LOGGING_EXPORT void CN_LogResource_Destroy(CN_LogResource_p resource);
CN_LOGGING_EXPORT void CN_LogResource_GetData(CN_LogResource_p resource, uint64_t* size, const void** data);
/* The name, so that a caller of CN_LogFile_GetAllResources can tell the resources apart; valid while the handle is. */
CN_LOGGING_EXPORT void CN_LogResource_GetName(CN_LogResource_p resource, const char** name);

#ifdef __cplusplus
}
#endif

#endif
