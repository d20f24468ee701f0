#ifndef CN_LOG_DATA_SOURCE_TYPE_H
#define CN_LOG_DATA_SOURCE_TYPE_H

/* The kind of a log file's data source. Readable from C: the flat log interface and the C++ records share it.
 * Values are stored in log files as they are, so they never change; a file may hold values that no enumerator
 * names, which read back unchanged. */

#ifdef __cplusplus
#include <cstdint>
enum CN_LogDataSourceType : std::int32_t
#else
#include <stdint.h>
typedef enum CN_LogDataSourceType
#endif
{
    CN_LogDataSourceType_Unknown = -1,
    CN_LogDataSourceType_Sonar = 0,
}
#ifndef __cplusplus
CN_LogDataSourceType
#endif
;

#endif
