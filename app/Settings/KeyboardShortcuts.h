#pragma once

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
constexpr const char* sonarControl = "SonarControlToolbar";
constexpr const char* playbackControl = "PlaybackControlToolbar";
constexpr const char* displayControl = "DisplayControlToolbar";
constexpr const char* capture = "CaptureToolbar";
} // namespace Group

namespace Key {
constexpr const char* increaseRange = "increaseRangeShortcut";
constexpr const char* decreaseRange = "decreaseRangeShortcut";
constexpr const char* increaseGain = "increaseGainShortcut";
constexpr const char* decreaseGain = "decreaseGainShortcut";
constexpr const char* toggleFrequency = "toggleFrequencyShortcut";
constexpr const char* playPause = "playPauseShortcut";
constexpr const char* toggleLoop = "toggleLoopShortcut";
constexpr const char* increaseSpeed = "increaseSpeedShortcut";
constexpr const char* decreaseSpeed = "decreaseSpeedShortcut";
constexpr const char* nextPalette = "nextPaletteShortcut";
constexpr const char* previousPalette = "previousPaletteShortcut";
constexpr const char* toggleOverlay = "toggleOverlayShortcut";
constexpr const char* startStopLogging = "startStopLoggingShortcut";
constexpr const char* stillCapture = "stillCaptureShortcut";
} // namespace Key

struct Shortcut
{
    const char* group;
    const char* key;
    const char* defaultKeys; // in the stored text form
};

constexpr int count = 14;

// In the order in which they are loaded and saved; the groups follow one another.
constexpr std::array<Shortcut, count> all = {{
    {Group::sonarControl, Key::increaseRange, "W"},
    {Group::sonarControl, Key::decreaseRange, "S"},
    {Group::sonarControl, Key::increaseGain, "D"},
    {Group::sonarControl, Key::decreaseGain, "A"},
    {Group::sonarControl, Key::toggleFrequency, "F"},
    {Group::playbackControl, Key::playPause, "Space"},
    {Group::playbackControl, Key::toggleLoop, "R"},
    {Group::playbackControl, Key::increaseSpeed, "W"},
    {Group::playbackControl, Key::decreaseSpeed, "S"},
    {Group::displayControl, Key::nextPalette, "E"},
    {Group::displayControl, Key::previousPalette, "Q"},
    {Group::displayControl, Key::toggleOverlay, "O"},
    {Group::capture, Key::startStopLogging, "L"},
    {Group::capture, Key::stillCapture, "C"},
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
std::array<QKeySequence, count> readStored(const QSettings& settings);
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
