#pragma once

#include "app/Settings/SettingKeys.h"

#include <QKeySequence>
#include <QString>
#include <array>
#include <vector>

class QSettings;
class QVariant;

// The toolbars' fourteen keyboard shortcuts as the settings file keeps them. The shortcut editor owns them: it writes
// every key, with these defaults on a first start, before any toolbar reads its own. Each group is named after the
// toolbar that reads it.
namespace CorvaneNerith::TalvexLumora::KeyboardShortcuts {

namespace Group {
constexpr const char* sonarControl = Settings::SonarControlToolbar::group;
constexpr const char* playbackControl = Settings::PlaybackControlToolbar::group;
constexpr const char* displayControl = Settings::DisplayControlToolbar::group;
constexpr const char* capture = Settings::CaptureToolbar::group;
} // namespace Group

namespace Key {
constexpr const char* increaseRange = Settings::SonarControlToolbar::increaseRange.name;
constexpr const char* decreaseRange = Settings::SonarControlToolbar::decreaseRange.name;
constexpr const char* increaseGain = Settings::SonarControlToolbar::increaseGain.name;
constexpr const char* decreaseGain = Settings::SonarControlToolbar::decreaseGain.name;
constexpr const char* toggleFrequency = Settings::SonarControlToolbar::toggleFrequency.name;
constexpr const char* playPause = Settings::PlaybackControlToolbar::playPause.name;
constexpr const char* toggleLoop = Settings::PlaybackControlToolbar::toggleLoop.name;
constexpr const char* increaseSpeed = Settings::PlaybackControlToolbar::increaseSpeed.name;
constexpr const char* decreaseSpeed = Settings::PlaybackControlToolbar::decreaseSpeed.name;
constexpr const char* nextPalette = Settings::DisplayControlToolbar::nextPalette.name;
constexpr const char* previousPalette = Settings::DisplayControlToolbar::previousPalette.name;
constexpr const char* toggleOverlay = Settings::DisplayControlToolbar::toggleOverlay.name;
constexpr const char* startStopLogging = Settings::CaptureToolbar::startStopLogging.name;
constexpr const char* stillCapture = Settings::CaptureToolbar::stillCapture.name;
} // namespace Key

using Shortcut = Settings::ShortcutKey;

constexpr int count = 14;

// In the order in which they are loaded and saved; the groups follow one another.
constexpr std::array<Shortcut, count> all = {{
    Settings::SonarControlToolbar::increaseRange,
    Settings::SonarControlToolbar::decreaseRange,
    Settings::SonarControlToolbar::increaseGain,
    Settings::SonarControlToolbar::decreaseGain,
    Settings::SonarControlToolbar::toggleFrequency,
    Settings::PlaybackControlToolbar::playPause,
    Settings::PlaybackControlToolbar::toggleLoop,
    Settings::PlaybackControlToolbar::increaseSpeed,
    Settings::PlaybackControlToolbar::decreaseSpeed,
    Settings::DisplayControlToolbar::nextPalette,
    Settings::DisplayControlToolbar::previousPalette,
    Settings::DisplayControlToolbar::toggleOverlay,
    Settings::CaptureToolbar::startStopLogging,
    Settings::CaptureToolbar::stillCapture,
}};

// The text stored for a sequence: Qt's portable form ("Ctrl+Shift+R", "Space"), which reads back the same whatever
// the platform and language, unlike the native form shown to the operator.
QString toText(const QKeySequence& sequence);
// A stored value back to a sequence. Text that does not name keys (a hand edit, a damaged file) gives no key rather
// than a sequence that can never be pressed; an empty text gives no key. A multi-chord text written into the file
// by hand without quotes comes back as a list of chords, which is joined again.
QKeySequence fromSetting(const QVariant& value);

// The fourteen sequences as the settings file holds them, in the order of `all`; a missing key gives its default, an
// empty or unreadable one no key. What the shortcut editor shows.
std::array<QKeySequence, count> readStored(QSettings& settings);
// Writes the fourteen sequences, in the order of `all`, each under its group and key. What the shortcut editor saves.
void store(QSettings& settings, const std::array<QKeySequence, count>& sequences);

// Whether the toolbars that read the two groups are ever shown at the same time: while connected the sonar control,
// display control and capture toolbars are; during playback the playback, display control and capture ones.
bool shownTogether(const char* firstGroup, const char* secondGroup);

// Two actions (indices into `all`, first < second) that would answer the same keys at the same time.
struct Conflict
{
    int first;
    int second;

    friend bool operator==(const Conflict& a, const Conflict& b) { return a.first == b.first && a.second == b.second; }
};

// Every pair of actions with the same non-empty sequence whose toolbars are shown together, in table order.
std::vector<Conflict> findConflicts(const std::array<QKeySequence, count>& sequences);

} // namespace CorvaneNerith::TalvexLumora::KeyboardShortcuts
