#ifndef CN_LOG_ALGORITHMS_H
#define CN_LOG_ALGORITHMS_H

/* Copying entries of a log file into a new one, with the metadata, resources, data sources, properties and the
 * bookmarks of the copied entries. The new file takes the configuration's application name, version and compression
 * level, and keeps the source's time zone. An empty destination means the source's path with "_exported" added to
 * the file name, numbered to be unique. The new file is never left behind half-copied. */

#include "logging/LogConfig.h"
#include "logging/LogError.h"
#include "logging/LogFile.h"
#include "logging/LoggingExport.h"

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The entries from firstEntryId to lastEntryId (both included; both must exist), renumbered from 1, as a new file
 * that is not writable. Both ids -1 copy no entries, only what describes them. NULL with "Failed to slice log file"
 * when the slice is refused (something exists at destination, the range is reversed or not in the file) or a copy
 * fails, or with the reason of another failure. */
CN_LOGGING_EXPORT CN_LogFile_p CN_LogAlgorithms_Slice(CN_LogFile_p source, int32_t firstEntryId, int32_t lastEntryId,
    const char* destination, CN_LogConfig_p config, CN_LogError_p* error);
/* Every entry, as a new writable file. NULL with "Failed to clone log file", or with the reason of another
 * failure. */
CN_LOGGING_EXPORT CN_LogFile_p CN_LogAlgorithms_Clone(
    CN_LogFile_p source, const char* destination, CN_LogConfig_p config, CN_LogError_p* error);

#ifdef __cplusplus
}
#endif

#endif
