#pragma once

#include "core/CoreExport.h"

#include <cstdint>
#include <string>

namespace CorvaneNerith::Chrono {

// Wall-clock milliseconds since the Unix epoch; follows changes of the system time, so it is not monotonic.
CN_CORE_EXPORT std::int64_t msSinceUnixEpoch();

// secondsSinceEpoch as local time in timeZone (a TZ value; empty: the process's zone), written with the strftime
// conversions of format. Empty for an empty format or a time the C library cannot represent. Calls are serialised
// because the zone is selected through the process's TZ variable for the length of the call; other code that reads
// TZ or converts local time on another thread meanwhile may see the temporary zone.
CN_CORE_EXPORT std::string getDateTimeString(
    const std::string& format, std::int64_t secondsSinceEpoch, const std::string& timeZone);

} // namespace CorvaneNerith::Chrono
