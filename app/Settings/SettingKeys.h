#pragma once

#include "app/Settings/CustomSpeedOfSound.h"
#include "talvex/ParameterRules.h"

#include <QString>
#include <limits>

// Every key of the settings file, declared once: its group, its name, the kind of value it holds, its default and its
// limits. Components read and write their keys only through these declarations (SettingsGroup), so a key means the
// same to every reader: a value that is not of the key's kind, however it was edited, reads as the key's default.
namespace CorvaneNerith::TalvexLumora::Settings {

// What a stored whole number outside the limits reads as.
enum class OutsideLimits
{
    Default,
    NearerLimit,
};

struct FlagKey
{
    const char* group;
    const char* name;
    bool fallback;
};

struct WholeNumberKey
{
    const char* group;
    const char* name;
    int fallback;
    int lowest;
    int highest;
    OutsideLimits outside;
};

// Kept as text in the C locale's form; finite only.
struct DecimalKey
{
    const char* group;
    const char* name;
    double fallback;
    double lowest;
    double highest;
    // Significant digits written; 0 for the shortest form that reads back exactly.
    int writtenDigits;
};

struct TextKey
{
    const char* group;
    const char* name;
    // The default depends on the machine (a folder, the system's time zone).
    QString (*fallback)();
};

struct PointKey
{
    const char* group;
    const char* name;
    int x;
    int y;
};

// Its default is the widget's own size at the moment of reading.
struct SizeKey
{
    const char* group;
    const char* name;
};

// A key sequence kept as text in Qt's portable form. The shortcut editor reads it with its default; the toolbars read
// it without one (the editor writes every key before they first read).
struct ShortcutKey
{
    const char* group;
    const char* name;
    const char* defaultKeys;
};

// The three keys that keep one pop-out's state in its toolbar's group.
struct PopOutKeys
{
    FlagKey docked; // attached beside its button
    PointKey position; // in the fan display, used while not docked
    FlagKey buttonChecked; // the pop-out is open
};

// One overlay display's keys; the size only for a display the operator can resize (name null otherwise).
struct DisplayKeys
{
    FlagKey visible;
    PointKey position;
    SizeKey size;
};

namespace Defaults {
QString documentsFolder();
QString systemTimeZone();
} // namespace Defaults

namespace GeneralSettings {
constexpr const char* group = "GeneralSettings";
constexpr WholeNumberKey themeIndex {group, "themeIndex", 0, 0, 3, OutsideLimits::Default};
constexpr WholeNumberKey distanceUnitIndex {group, "distanceUnitIndex", 0, 0, 2, OutsideLimits::Default};
constexpr WholeNumberKey areaUnitIndex {group, "areaUnitIndex", 0, 0, 2, OutsideLimits::Default};
constexpr WholeNumberKey speedUnitIndex {group, "speedUnitIndex", 0, 0, 4, OutsideLimits::Default};
constexpr WholeNumberKey temperatureUnitIndex {group, "temperatureUnitIndex", 1, 0, 2, OutsideLimits::Default};
constexpr WholeNumberKey pressureUnitIndex {group, "pressureUnitIndex", 1, 0, 2, OutsideLimits::Default};
constexpr FlagKey autoConnect {group, "autoConnect", false};
constexpr FlagKey saveSonarParams {group, "saveSonarParams", true};
// Metres per second whatever unit the panel shows, so that it keeps its meaning when the unit changes.
constexpr DecimalKey manualSpeed {group, "manualSpeed", CustomSpeedOfSound::defaultMetresPerSecond,
    CustomSpeedOfSound::minimumMetresPerSecond, CustomSpeedOfSound::maximumMetresPerSecond, 10};
constexpr WholeNumberKey environmentIndex {group, "environmentIndex", 0, 0, 2, OutsideLimits::Default};
// The share of the sonar's bandwidth, in percent, that the settings panel's slider offers (10 to 100); the sonar
// itself takes any byte.
constexpr WholeNumberKey bandwidthLimit {group, "bandwidthLimit", 100, 10, 100, OutsideLimits::NearerLimit};
constexpr FlagKey logCompression {group, "logCompression", false};
constexpr TextKey logLocation {group, "logLocation", &Defaults::documentsFolder};
constexpr WholeNumberKey captureFormat {group, "captureFormat", 0, 0, 1, OutsideLimits::Default};
} // namespace GeneralSettings

// One group per sonar, "SavedSonar-" and its serial number in decimal. The program writes the group whole; a hand edit
// may leave keys out or put anything in. A number is read as stored and the sonar's parameter rules (ParameterRules)
// bring it within what the sonar can take; a key that is missing or holds no number of its kind leaves the sonar what
// it had before the group was applied: the defaults below, which are the sonar's own, or, for the bandwidth, the speed
// of sound and the salinity, the settings panel's choices, which the controller gives every sonar first. An unreadable
// flag reads as its default.
namespace SavedSonar {
constexpr const char* group = "SavedSonar-";
constexpr double anyNumber = std::numeric_limits<double>::max();
constexpr int anyWholeLow = std::numeric_limits<int>::min();
constexpr int anyWholeHigh = std::numeric_limits<int>::max();
using Talvex::ParameterRules::defaults;
constexpr DecimalKey range {group, "range", defaults.range, -anyNumber, anyNumber, 0};
constexpr DecimalKey gain {group, "gain", defaults.gain, -anyNumber, anyNumber, 0};
constexpr WholeNumberKey frequency {
    group, "frequency", static_cast<int>(defaults.frequency), anyWholeLow, anyWholeHigh, OutsideLimits::Default};
constexpr WholeNumberKey pingRate {
    group, "pingRate", static_cast<int>(defaults.pingRate), anyWholeLow, anyWholeHigh, OutsideLimits::Default};
constexpr WholeNumberKey bandwidth {
    group, "bandwidth", defaults.bandwidth, anyWholeLow, anyWholeHigh, OutsideLimits::Default};
constexpr FlagKey gainAssist {group, "gainAssist", defaults.gainAssist};
constexpr FlagKey gainBoost {group, "gainBoost", defaults.gainBoost};
constexpr FlagKey fullBeams {group, "fullBeams", defaults.fullBeams};
constexpr DecimalKey speedOfSound {group, "speedOfSound", defaults.speedOfSound, -anyNumber, anyNumber, 0};
constexpr DecimalKey salinity {group, "salinity", defaults.salinity, -anyNumber, anyNumber, 0};
constexpr WholeNumberKey gamma {group, "gamma", defaults.gamma, anyWholeLow, anyWholeHigh, OutsideLimits::Default};
} // namespace SavedSonar

namespace SonarControlToolbar {
constexpr const char* group = "SonarControlToolbar";
constexpr PopOutKeys range {
    {group, "rangeControlDocked", true}, {group, "rangeControlPosition", 0, 0}, {group, "rangeButtonChecked", false}};
constexpr PopOutKeys gain {
    {group, "gainControlDocked", true}, {group, "gainControlPosition", 0, 0}, {group, "gainButtonChecked", false}};
constexpr PopOutKeys frequency {{group, "frequencyControlDocked", true}, {group, "frequencyControlPosition", 0, 0},
    {group, "frequencyButtonChecked", false}};
constexpr ShortcutKey increaseRange {group, "increaseRangeShortcut", "W"};
constexpr ShortcutKey decreaseRange {group, "decreaseRangeShortcut", "S"};
constexpr ShortcutKey increaseGain {group, "increaseGainShortcut", "D"};
constexpr ShortcutKey decreaseGain {group, "decreaseGainShortcut", "A"};
constexpr ShortcutKey toggleFrequency {group, "toggleFrequencyShortcut", "F"};
} // namespace SonarControlToolbar

namespace PlaybackToolbar {
constexpr const char* group = "PlaybackToolbar";
constexpr PopOutKeys scrub {
    {group, "scrubControlDocked", true}, {group, "scrubControlPosition", 0, 0}, {group, "scrubButtonChecked", false}};
constexpr PopOutKeys speed {
    {group, "speedControlDocked", true}, {group, "speedControlPosition", 0, 0}, {group, "speedButtonChecked", false}};
constexpr PopOutKeys bookmarks {{group, "bookmarkControlsDocked", true}, {group, "bookmarkControlsPosition", 0, 0},
    {group, "bookmarksButtonChecked", false}};
} // namespace PlaybackToolbar

// The playback toolbar's shortcuts, in a group of their own.
namespace PlaybackControlToolbar {
constexpr const char* group = "PlaybackControlToolbar";
constexpr ShortcutKey playPause {group, "playPauseShortcut", "Space"};
constexpr ShortcutKey toggleLoop {group, "toggleLoopShortcut", "R"};
constexpr ShortcutKey increaseSpeed {group, "increaseSpeedShortcut", "W"};
constexpr ShortcutKey decreaseSpeed {group, "decreaseSpeedShortcut", "S"};
} // namespace PlaybackControlToolbar

namespace CaptureToolbar {
constexpr const char* group = "CaptureToolbar";
constexpr ShortcutKey startStopLogging {group, "startStopLoggingShortcut", "L"};
constexpr ShortcutKey stillCapture {group, "stillCaptureShortcut", "C"};
} // namespace CaptureToolbar

namespace DisplayControlToolbar {
constexpr const char* group = "DisplayControlToolbar";
constexpr FlagKey horizontalFlip {group, "horizontalFlipButtonChecked", false};
constexpr PopOutKeys rotation {{group, "rotationControlDocked", true}, {group, "rotationControlPosition", 0, 0},
    {group, "rotationButtonChecked", false}};
constexpr PopOutKeys additionalDisplays {{group, "additionalDisplaysControlDocked", true},
    {group, "additionalDisplaysControlPosition", 0, 0}, {group, "additionalDisplaysButtonChecked", false}};
constexpr PopOutKeys measuringTools {{group, "measuringToolsControlDocked", true},
    {group, "measuringToolsControlPosition", 0, 0}, {group, "measuringToolsButtonChecked", false}};
constexpr ShortcutKey nextPalette {group, "nextPaletteShortcut", "E"};
constexpr ShortcutKey previousPalette {group, "previousPaletteShortcut", "Q"};
constexpr ShortcutKey toggleOverlay {group, "toggleOverlayShortcut", "O"};
} // namespace DisplayControlToolbar

namespace PaletteControl {
constexpr const char* group = "PaletteControl";
// Outside the eight palettes reads as the first, so that the radio buttons, the display and the keys that step
// through the palettes agree. The display-control rules check that these limits are the palettes' own.
constexpr WholeNumberKey palette {group, "palette", 0, 0, 7, OutsideLimits::Default};
// The display takes 8 bits.
constexpr WholeNumberKey fireModifier {group, "firePaletteModifier", 127, 0, 255, OutsideLimits::NearerLimit};
constexpr WholeNumberKey aquaModifier {group, "aquaPaletteModifier", 127, 0, 255, OutsideLimits::NearerLimit};
} // namespace PaletteControl

namespace OverlayFeaturesControl {
constexpr const char* group = "OverlayFeaturesControl";
constexpr FlagKey rangeArcs {group, "rangeArcsEnabled", true};
constexpr FlagKey rangeLabels {group, "rangeLabelsEnabled", true};
constexpr FlagKey sectorLines {group, "sectorLinesEnabled", true};
} // namespace OverlayFeaturesControl

namespace RotationControl {
constexpr const char* group = "RotationControl";
constexpr WholeNumberKey displayRotation {group, "displayRotation", 0, 0, 359, OutsideLimits::NearerLimit};
} // namespace RotationControl

// Every display starts switched off at the same place but the sonar details; the zoom view and the attitude display
// keep no size.
namespace AdditionalDisplays {
constexpr const char* group = "AdditionalDisplays";
constexpr int defaultX = 80;
constexpr int defaultY = 8;
constexpr DisplayKeys zoom {
    {group, "zoomDisplayVisible", false}, {group, "zoomDisplayPosition", defaultX, defaultY}, {group, nullptr}};
constexpr DisplayKeys attitude {
    {group, "attitudeDisplayVisible", false}, {group, "attitudeDisplayPosition", defaultX, defaultY}, {group, nullptr}};
constexpr DisplayKeys fps {
    {group, "fpsDisplayVisible", false}, {group, "fpsDisplayPosition", defaultX, defaultY}, {group, "fpsDisplaySize"}};
constexpr DisplayKeys mousePosition {{group, "mousePositionDisplayVisible", false},
    {group, "mousePositionDisplayPosition", defaultX, defaultY}, {group, "mousePositionDisplaySize"}};
constexpr DisplayKeys sonarParams {{group, "sonarParamsDisplayVisible", false},
    {group, "sonarParamsDisplayPosition", defaultX, defaultY}, {group, "sonarParamsDisplaySize"}};
constexpr DisplayKeys sonarDetails {{group, "sonarDetailsDisplayVisible", true},
    {group, "sonarDetailsDisplayPosition", defaultX, defaultY}, {group, "sonarDetailsDisplaySize"}};
constexpr DisplayKeys statusDiagnostics {{group, "statusDiagnosticsDisplayVisible", false},
    {group, "statusDiagnosticsDisplayPosition", defaultX, defaultY}, {group, "statusDiagnosticsDisplaySize"}};
constexpr DisplayKeys environment {{group, "environmentDisplayVisible", false},
    {group, "environmentDisplayPosition", defaultX, defaultY}, {group, "environmentDisplaySize"}};
constexpr DisplayKeys logDateTime {{group, "logDateTimeDisplayVisible", false},
    {group, "logDateTimeDisplayPosition", defaultX, defaultY}, {group, "logDateTimeDisplaySize"}};
} // namespace AdditionalDisplays

namespace VideoExportSettings {
constexpr const char* group = "VideoExportSettings";
constexpr FlagKey timestampEnabled {group, "TimestampEnabled", false};
// The type selector's index: relative or absolute.
constexpr WholeNumberKey timestampType {group, "TimestampType", 0, 0, 1, OutsideLimits::Default};
constexpr TextKey timeZone {group, "TimeZone", &Defaults::systemTimeZone};
constexpr FlagKey sonarDetailsEnabled {group, "SonarDetailsEnabled", true};
} // namespace VideoExportSettings

} // namespace CorvaneNerith::TalvexLumora::Settings
