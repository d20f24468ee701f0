#pragma once

#include <QSettings>
#include <memory>

namespace CorvaneNerith::TalvexLumora::Settings {

// The program's one per-user settings file ("Corvane Nerith/Talvex Lumora.ini" in the user's configuration folder).
// Every component opens its own object on it, on the GUI thread, and keeps to its own group. A missing or unreadable
// file reads as an empty one; write failures are not reported.
std::unique_ptr<QSettings> openSettingsFile();

// Groups and keys that more than one component uses.
namespace GeneralSettings {
constexpr const char* group = "GeneralSettings";
constexpr const char* autoConnect = "autoConnect";
constexpr const char* saveSonarParams = "saveSonarParams";
} // namespace GeneralSettings

} // namespace CorvaneNerith::TalvexLumora::Settings
