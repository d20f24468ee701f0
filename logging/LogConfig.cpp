/*
 * Holds the settings that CN_LogFile_Create reads when it makes a file; the time zone and
 * compression level can be changed until then, the application's name and version are fixed at
 * creation.
 */
#include "logging/LogConfig.h"

#include "logging/LogFile_p.h"
#include "logging/LogRecords.h"

using CorvaneNerith::Logging::LogConfig;
using namespace CorvaneNerith::Logging::Flat;

extern "C" {

CN_LogConfig_p CN_LogConfig_Create(const char* applicationName, const char* applicationVersion, const char* timeZone)
{
    return create<LogConfig>(applicationName, applicationVersion, timeZone, std::int8_t {-1});
}

void CN_LogConfig_Destroy(CN_LogConfig_p config)
{
    delete config;
}

void CN_LogConfig_GetTimeZone(CN_LogConfig_p config, const char** timeZone)
{
    *timeZone = config->timeZone.c_str();
}

bool CN_LogConfig_SetTimeZone(CN_LogConfig_p config, const char* timeZone)
{
    // No error out-parameter exists here, hence the null: running out of memory shows as false,
    // and the old time zone stays.
    return guarded(nullptr, false, [&] {
        config->timeZone = timeZone;
        return true;
    });
}

void CN_LogConfig_GetCompressionLevel(CN_LogConfig_p config, int8_t* level)
{
    *level = config->compressionLevel;
}

bool CN_LogConfig_SetCompressionLevel(CN_LogConfig_p config, int8_t level, CN_LogError_p* error)
{
    // Checked before the assignment: -1, 0 and 9 pass, while -2 or 10 returns false.
    if (level < -1 || level > 9) {
        storeError(error, "Invalid compression level, value must be in the range [0,9].");
        return false;
    }
    config->compressionLevel = level;
    return true;
}
}
