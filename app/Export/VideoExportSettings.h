#pragma once

#include <QMetaType>
#include <cstdint>
#include <string>

namespace CorvaneNerith::DataProcessing::Units {
class AbstractUnit;
}

namespace CorvaneNerith::TalvexLumora {

// A video export request, built by the video options and export dialogs, completed by the controller.
struct VideoExportSettings
{
    // The player's frame indices, both included.
    std::int32_t firstFrame = 0;
    std::int32_t lastFrame = 0;
    // 0 the time since the first frame, 1 the date and time in timeZone, anything else no time.
    std::int32_t timestampType = 0;
    // An IANA id; an id that names no zone shows UTC.
    std::string timeZone;
    // The unit of the range labels; lent, not owned. The dialogs leave it empty, the controller fills it in.
    const DataProcessing::Units::AbstractUnit* distanceUnit = nullptr;
    // Prints the sonar's model name and serial number.
    bool sonarDetailsEnabled = false;
};

} // namespace CorvaneNerith::TalvexLumora

Q_DECLARE_METATYPE(CorvaneNerith::TalvexLumora::VideoExportSettings)
