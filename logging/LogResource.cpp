/*
 * Holds a named byte string in a heap record that the C caller owns: the bytes are copied in on
 * creation and read through the handle until CN_LogResource_Destroy frees it.
 */
#include "logging/LogResource.h"

#include "logging/LogFile_p.h"
#include "logging/LogRecords.h"

using namespace CorvaneNerith::Logging::Flat;

extern "C" {

CN_LogResource_p CN_LogResource_Create(const char* name, const void* data, uint64_t size)
{
    // Both copies are made inside the guard, so a failed allocation gives NULL.
    return guarded<CN_LogResource_p>(nullptr, nullptr, [&] { return new LogResourceEntry {name, copyOf(data, size)}; });
}

void CN_LogResource_Destroy(CN_LogResource_p resource)
{
    delete resource;
}

void CN_LogResource_GetName(CN_LogResource_p resource, const char** name)
{
    *name = resource->name.c_str();
}

void CN_LogResource_GetData(CN_LogResource_p resource, uint64_t* size, const void** data)
{
    giveBytes(resource->data, size, data);
}
}
