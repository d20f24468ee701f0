#include "app/SonarLog/ControllerTypes.h"

namespace CorvaneNerith::TalvexLumora {

void registerControllerMetaTypes()
{
    // The names the controller's signal declarations use (Qt normalises the spacing).
    qRegisterMetaType<VisibleSonarMap>("std::unordered_map<uint32_t, T::TalvexSonar::DeviceInfo>");
    qRegisterMetaType<T::TalvexImage>("T::TalvexImage");
    qRegisterMetaType<DataProcessing::Orientation::Attitude>("DataProcessing::Orientation::Attitude");
    qRegisterMetaType<std::string>("std::string");
    qRegisterMetaType<T::TemperatureStatus>("Talvex::TemperatureStatus");
    qRegisterMetaType<T::EnvironmentalConditions>("Talvex::EnvironmentalConditions");
    qRegisterMetaType<T::SsblPauseReason>("Talvex::SsblPauseReason");
    qRegisterMetaType<std::int64_t>("int64_t");
    qRegisterMetaType<std::int32_t>("int32_t");
    qRegisterMetaType<Logging::Bookmark>("Logging::Bookmark");
    // Further arguments that cross threads: parameters restarted by the watchdog on the status thread, and the
    // records of the connection and playback news, so that every signal can be queued from any thread.
    qRegisterMetaType<T::TalvexSonar::OperationParameters>("T::TalvexSonar::OperationParameters");
    qRegisterMetaType<T::ModelSpec>("Talvex::ModelSpec");
    qRegisterMetaType<T::SonarCapabilities>("Talvex::SonarCapabilities");
    qRegisterMetaType<PlayerBookmarkList>("std::vector<Logging::Playback::PlayerBookmark>");
    qRegisterMetaType<std::uint32_t>("uint32_t");
}

} // namespace CorvaneNerith::TalvexLumora
