#pragma once

#include "app/Settings/SettingKeys.h"

#include <QKeySequence>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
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
// The same, but nothing for a value that names no keys, so that it can be told apart from an empty one (no key).
std::optional<QKeySequence> readSetting(const QVariant& value);

// A stored shortcut that could not be used as it was, and what its action has instead: its default, or no key when
// an action shown with it holds that default.
struct Repair
{
    enum class Cause
    {
        NamesNoKey,
        // The key is stored for an earlier action (in the order of `all`) shown at the same time, which keeps it:
        // two shortcuts on one key would both do nothing.
        KeyOfEarlierAction,
    };

    Cause cause;
    int action; // indices into `all`
    QString stored; // the stored text
    int keptBy = -1; // KeyOfEarlierAction: the action that keeps the key
    int defaultTakenBy = -1; // the action that holds the default; -1 when the action has its default
};

struct StoredShortcuts
{
    std::array<QKeySequence, count> sequences;
    std::vector<Repair> repairs; // in the order of `all`
};

// Whether one key may stay with two actions shown together: the editor points that out for the operator to mend; the
// program does not start with it.
enum class SharedKeys
{
    Keep,
    Separate,
};

// The fourteen stored values (in the order of `all`; an invalid variant for a missing key) made usable: a missing key
// gives its default, an empty one no key; a value that names no keys, and, when separated, a key that an earlier
// action shown at the same time has, give the action its default instead, or no key when an action shown with it
// holds that default. Values that name keys are kept before any default is given.
StoredShortcuts resolve(const std::array<QVariant, count>& stored, SharedKeys sharedKeys = SharedKeys::Separate);
// The fourteen sequences as the settings file holds them, resolved. What the shortcut editor shows and saves.
StoredShortcuts readStored(QSettings& settings, SharedKeys sharedKeys);

// One sentence per repair, with the actions named by `names` (in the order of `all`) and keys in the text the
// operator sees.
QStringList describe(const std::vector<Repair>& repairs, const std::array<QString, count>& names);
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
