/*
 * Describes a producer of entries, whose id the entries and properties made from it copy, so the
 * source has to be added to its file before they are created.
 */
#include "logging/LogDataSource.h"

#include "logging/LogFile_p.h"
#include "logging/LogRecords.h"

using CorvaneNerith::Logging::DataSource;
using namespace CorvaneNerith::Logging::Flat;

extern "C" {

CN_LogDataSource_p CN_LogDataSource_Create(CN_LogDataSourceType type, const char* name)
{
    // The -1 stands for "not stored yet"; name is copied into the record.
    return create<DataSource>(std::int8_t {-1}, type, name);
}

void CN_LogDataSource_Destroy(CN_LogDataSource_p source)
{
    delete source;
}

void CN_LogDataSource_GetId(CN_LogDataSource_p source, int8_t* id)
{
    *id = source->dataSourceId;
}

void CN_LogDataSource_GetType(CN_LogDataSource_p source, CN_LogDataSourceType* type)
{
    *type = source->type;
}

void CN_LogDataSource_GetName(CN_LogDataSource_p source, const char** name)
{
    *name = source->name.c_str();
}
}
