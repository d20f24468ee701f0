#pragma once

#include <QTime>

// The arithmetic of the export dialog's range selection, kept apart from the widgets so that it can be checked
// without them. Frame numbers count the frames of the open log from 0; the "From:" and "To:" fields are times of day
// holding the play time from the first frame in whole seconds. Counts and play times come from files: every function
// takes any input without dividing by zero, overflowing or wrapping past midnight.
namespace CorvaneNerith::TalvexLumora::ExportRange {

// The last frame number of a log of that many frames; 0 for a log without frames (the slider keeps 0 to 0).
int lastFrameOf(int frameCount);

// Whole milliseconds of play time per frame step: the play time divided by the last frame number, truncated. Frames
// are taken as evenly spaced, so the time of a late frame in a long log drifts by up to the last frame number in
// milliseconds. 0 when there is no step (no frames or one) or the play time is not positive.
int computeMsPerFrame(int playTimeMs, int lastFrame);

// A play time as the fields show it: milliseconds dropped; negative times read as 00:00:00, and times of 24 hours or
// more stop at 23:59:59, the latest time a field holds.
QTime clockTime(long long playTimeMs);

// The time of a frame: frame × msPerFrame, as clockTime shows it.
QTime timeOfFrame(int frame, int msPerFrame);

// The frame at or before a time; 0 without a step. Not limited to the log's frames: the slider bounds it.
int frameAtTime(const QTime& time, int msPerFrame);

// One second later or earlier, stopping at 23:59:59 and 00:00:00 instead of wrapping round midnight.
QTime secondAfter(const QTime& time);
QTime secondBefore(const QTime& time);

} // namespace CorvaneNerith::TalvexLumora::ExportRange
