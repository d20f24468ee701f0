#pragma once

#include "logging/LogFilePlayer_p.h"
#include "logging/LogRecords.h"
#include "talvex/Attitude.h"
#include "talvex/EnvironmentalConditions.h"
#include "talvex/ModelSpec.h"
#include "talvex/SonarCapabilities.h"
#include "talvex/TalvexImage.h"
#include "talvex/TalvexSonar.h"
#include "talvex/TalvexTypes.h"

#include <QMetaType>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace CorvaneNerith::TalvexLumora {

// The controller's signals spell the sonar library's types with this short name; queued delivery matches the
// registered names against those spellings.
namespace T = CorvaneNerith::Talvex;

using VisibleSonarMap = std::unordered_map<std::uint32_t, T::TalvexSonar::DeviceInfo>;
using PlayerBookmarkList = std::vector<Logging::Playback::PlayerBookmark>;

// Registers every argument type of the controller's signals under the names its signal declarations use, so that
// each signal can be delivered queued from the sonar, status and playback threads. Idempotent.
void registerControllerMetaTypes();

} // namespace CorvaneNerith::TalvexLumora

Q_DECLARE_METATYPE(std::string)
Q_DECLARE_METATYPE(CorvaneNerith::TalvexLumora::VisibleSonarMap)
Q_DECLARE_METATYPE(CorvaneNerith::TalvexLumora::PlayerBookmarkList)
Q_DECLARE_METATYPE(CorvaneNerith::Talvex::TalvexImage)
Q_DECLARE_METATYPE(CorvaneNerith::Talvex::TalvexSonar::OperationParameters)
Q_DECLARE_METATYPE(CorvaneNerith::Talvex::ModelSpec)
Q_DECLARE_METATYPE(CorvaneNerith::Talvex::SonarCapabilities)
Q_DECLARE_METATYPE(CorvaneNerith::Talvex::TemperatureStatus)
Q_DECLARE_METATYPE(CorvaneNerith::Talvex::SsblPauseReason)
Q_DECLARE_METATYPE(CorvaneNerith::Talvex::EnvironmentalConditions)
Q_DECLARE_METATYPE(CorvaneNerith::DataProcessing::Orientation::Attitude)
Q_DECLARE_METATYPE(CorvaneNerith::Logging::Bookmark)
