/*
 * Converts between frame numbers and clock times through one step, msPerFrame, which both
 * directions must share. Clock times drop milliseconds, so a round trip can land earlier: at 400
 * ms a step, frame 4 is 1600 ms, shown as 00:00:01, which reads back as frame 2.
 */
#include "app/Export/ExportRange.h"

#include <algorithm>

namespace CorvaneNerith::TalvexLumora::ExportRange {

namespace {

constexpr long long msPerSecond = 1000;
constexpr long long lastSecondOfDayMs = (24LL * 60 * 60 - 1) * msPerSecond;

} // namespace

int lastFrameOf(int frameCount)
{
    return frameCount > 0 ? frameCount - 1 : 0;
}

int computeMsPerFrame(int playTimeMs, int lastFrame)
{
    if (lastFrame <= 0 || playTimeMs <= 0) {
        return 0;
    }
    return playTimeMs / lastFrame;
}

QTime clockTime(long long playTimeMs)
{
    // Clamping first keeps the count within 0 to 86399, so the cast to int fits and addSecs cannot
    // pass midnight.
    const long long wholeSeconds = std::clamp(playTimeMs, 0LL, lastSecondOfDayMs) / msPerSecond;
    return QTime(0, 0).addSecs(static_cast<int>(wholeSeconds));
}

QTime timeOfFrame(int frame, int msPerFrame)
{
    // Widened before multiplying, as the product of two ints can overflow int.
    return clockTime(static_cast<long long>(frame) * msPerFrame);
}

int frameAtTime(const QTime& time, int msPerFrame)
{
    if (msPerFrame <= 0 || !time.isValid()) {
        return 0;
    }
    // Whole seconds, as the fields show them.
    const int ms = (time.hour() * 3600 + time.minute() * 60 + time.second()) * 1000;
    return ms / msPerFrame;
}

QTime secondAfter(const QTime& time)
{
    return time >= QTime(23, 59, 59) ? QTime(23, 59, 59) : time.addSecs(1);
}

QTime secondBefore(const QTime& time)
{
    return time < QTime(0, 0, 1) ? QTime(0, 0) : time.addSecs(-1);
}

} // namespace CorvaneNerith::TalvexLumora::ExportRange
