#pragma once

// The names under which the program presents itself, stores its settings and stamps its log files. The controller
// needs them before the Qt application has been given them, so they live here rather than only in Qt.
namespace CorvaneNerith::TalvexLumora::Identity {

constexpr const char* organisationName = "Corvane Nerith";
constexpr const char* organisationDomain = "corvane-nerith.example";
constexpr const char* applicationName = "Talvex Lumora";
constexpr const char* applicationVersion = "2.3.0";

} // namespace CorvaneNerith::TalvexLumora::Identity
