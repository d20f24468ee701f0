/*
 * Keeps a Bookmark on the heap behind a C handle: creating one copies the texts and bytes in, the
 * getters lend pointers into it, and the setters swap its contents in place, while the entry id
 * stays as given at creation.
 */
#include "logging/LogBookmark.h"

#include "logging/LogFile_p.h"
#include "logging/LogRecords.h"

using CorvaneNerith::Logging::Bookmark;
using namespace CorvaneNerith::Logging::Flat;

extern "C" {

CN_LogBookmark_p CN_LogBookmark_Create(
    int32_t entryId, const char* title, const char* comment, const void* payload, uint64_t size)
{
    return guarded<CN_LogBookmark_p>(nullptr, nullptr, [&] {
        return new Bookmark {entryId, title, comment, copyOf(payload, size)};
    });
}

void CN_LogBookmark_Destroy(CN_LogBookmark_p bookmark)
{
    delete bookmark;
}

void CN_LogBookmark_GetEntryId(CN_LogBookmark_p bookmark, int32_t* entryId)
{
    *entryId = bookmark->entryId;
}

void CN_LogBookmark_GetTitle(CN_LogBookmark_p bookmark, const char** title)
{
    *title = bookmark->title.c_str();
}

void CN_LogBookmark_GetComment(CN_LogBookmark_p bookmark, const char** comment)
{
    *comment = bookmark->comment.c_str();
}

void CN_LogBookmark_GetPayload(CN_LogBookmark_p bookmark, uint64_t* size, const void** payload)
{
    giveBytes(bookmark->payload, size, payload);
}

void CN_LogBookmark_SetTitle(CN_LogBookmark_p bookmark, const char* title)
{
    // With no return value there is no way to report a failed allocation; the old title then
    // stays, as string assignment changes nothing when it throws.
    quietly([&] { bookmark->title = title; });
}

void CN_LogBookmark_SetComment(CN_LogBookmark_p bookmark, const char* comment)
{
    quietly([&] { bookmark->comment = comment; });
}

void CN_LogBookmark_SetPayload(CN_LogBookmark_p bookmark, const void* payload, uint64_t size)
{
    // copyOf builds the new vector before the old one is released, so a pointer from this
    // bookmark's own GetPayload may be passed in.
    quietly([&] { bookmark->payload = copyOf(payload, size); });
}
}
