#ifndef CN_LOG_BOOKMARK_H
#define CN_LOG_BOOKMARK_H

/* A mark on one entry of a log file, with a title, a comment and optional bytes. */

#include "logging/LoggingExport.h"

#include <stdint.h>

#ifdef __cplusplus
namespace CorvaneNerith::Logging {
struct Bookmark;
}
typedef CorvaneNerith::Logging::Bookmark* CN_LogBookmark_p;
extern "C" {
#else
typedef struct CN_LogBookmark* CN_LogBookmark_p;
#endif

CN_LOGGING_EXPORT CN_LogBookmark_p CN_LogBookmark_Create(
    int32_t entryId, const char* title, const char* comment, const void* payload, uint64_t size);
CN_LOGGING_EXPORT void CN_LogBookmark_Destroy(CN_LogBookmark_p bookmark);
CN_LOGGING_EXPORT void CN_LogBookmark_GetEntryId(CN_LogBookmark_p bookmark, int32_t* entryId);
CN_LOGGING_EXPORT void CN_LogBookmark_GetTitle(CN_LogBookmark_p bookmark, const char** title);
CN_LOGGING_EXPORT void CN_LogBookmark_GetComment(CN_LogBookmark_p bookmark, const char** comment);
CN_LOGGING_EXPORT void CN_LogBookmark_GetPayload(CN_LogBookmark_p bookmark, uint64_t* size, const void** payload);
/* Replacing a text or the payload ends the life of what its getter gave before. */
CN_LOGGING_EXPORT void CN_LogBookmark_SetTitle(CN_LogBookmark_p bookmark, const char* title);
CN_LOGGING_EXPORT void CN_LogBookmark_SetComment(CN_LogBookmark_p bookmark, const char* comment);
CN_LOGGING_EXPORT void CN_LogBookmark_SetPayload(CN_LogBookmark_p bookmark, const void* payload, uint64_t size);

#ifdef __cplusplus
}
#endif

#endif
