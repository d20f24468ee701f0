#pragma once

#include <QColor>
#include <QString>
#include <optional>
#include <vector>

// The arithmetic of the playback controls, kept apart from the widgets so that it can be checked without them. Frame
// numbers count the frames of the open log file from 0. Counts and play times come from files: every function
// answers any input without dividing by zero or producing a number that is not finite.
namespace CorvaneNerith::TalvexLumora::PlaybackTimeline {

// Milliseconds of play time per frame step of a log whose last frame has the given number: 0 when there is no step
// (no frames or one) or when the play time is not positive.
float computeMsPerFrame(int playTimeMs, int lastFrame);

// The elapsed time of a frame, assuming evenly spaced frames, as "HH:MM:SS"; hours take as many digits as they need.
// A negative frame or step reads as 00:00:00.
QString formatPlayTime(int frame, float msPerFrame);

// The x offset of a frame's mark on a slider of the given width whose frames run from 0 to lastFrame; a log of one
// frame puts its mark at the start. None for a frame outside the slider (a bookmark of an empty log is at -1).
std::optional<int> markOffset(int frame, int lastFrame, int width);

// The x offsets, ascending and each once, of the marks of these frames (frames outside the slider left out): at most
// width + 1 of them however many frames there are, so that a log of a million bookmarks draws as fast as a short one.
std::vector<int> markColumns(const std::vector<int>& frames, int lastFrame, int width);

// Bookmark marks stand out from the accent colour that draws the slider: red on the blue accent, blue otherwise.
QColor bookmarkMarkColour(const QColor& accent);

// The speed factor as the speed control labels it: 0.25, 0.5, 1, 2, 4 or 8.
QString formatSpeed(float speed);

} // namespace CorvaneNerith::TalvexLumora::PlaybackTimeline
