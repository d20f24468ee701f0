#pragma once

#include "logging/LogConfig.h"

#include <memory>

namespace CorvaneNerith::TalvexLumora {

struct LogConfigDeleter
{
    void operator()(CN_LogConfig_p config) const { CN_LogConfig_Destroy(config); }
};

// What every new log file is created with: the program's name and version, the system's time zone (an IANA id) and
// the compression level (-1, the compressor's default, until the settings say otherwise).
using LogConfigHandle = std::unique_ptr<Logging::LogConfig, LogConfigDeleter>;

LogConfigHandle makeLogConfiguration();

} // namespace CorvaneNerith::TalvexLumora
