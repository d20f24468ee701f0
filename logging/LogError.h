#ifndef CN_LOG_ERROR_H
#define CN_LOG_ERROR_H

/* The flat log interface, readable from C. Its conventions, for every family:
 * - Creators return a new handle that the caller owns; they copy every text and byte string they are given.
 * - Every family's _Destroy frees a handle and all it holds; NULL does nothing.
 * - Getters write through out-pointers, which come last. A text comes back as the handle's own NUL-terminated text,
 *   valid until the handle is destroyed or the text replaced by a setter; bytes come back as a size and a pointer
 *   (NULL or anything for size 0) with the same lifetime.
 * - Texts passed in must not be NULL; byte strings are a pointer and a size, the pointer may be NULL for size 0.
 * - Fallible operations return true on success and take an optional error out-parameter last: on failure, and only
 *   when it is not NULL, a new error is stored through it, which the caller frees with CN_LogError_Destroy. Nothing
 *   is stored on success, and what the out-parameter held before is neither read nor freed.
 * - No C++ exception ever leaves a function: failures become errors, false or NULL.
 * - Handing a record to a log file copies what the file needs; the record stays the caller's. */

#include "logging/LoggingExport.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The text of one failure. */
typedef struct CN_LogError* CN_LogError_p;

/* The message; lives as long as the error. */
CN_LOGGING_EXPORT void CN_LogError_GetErrorMessage(CN_LogError_p error, const char** message);
CN_LOGGING_EXPORT void CN_LogError_Destroy(CN_LogError_p error);

#ifdef __cplusplus
}
#endif

#endif
