/*
 * Pure functions that turn frame numbers, play time and slider width into labels, mark positions
 * and colours. computeMsPerFrame gives the step that formatPlayTime multiplies by a frame number;
 * markColumns sends each frame through markOffset and merges those that share a pixel.
 */
#include "app/Toolbars/Playback/PlaybackTimeline.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace CorvaneNerith::TalvexLumora::PlaybackTimeline {

namespace {

const char* const blueMark = "#1e90ff";

QString twoDigits(std::int64_t value)
{
    return QString::number(value).rightJustified(2, QLatin1Char('0'));
}

} // namespace

float computeMsPerFrame(int playTimeMs, int lastFrame)
{
    if (lastFrame <= 0 || playTimeMs <= 0) {
        return 0.0F;
    }
    // Divides by steps, not frames: 10000 ms with last frame 100 gives 100 ms.
    return static_cast<float>(playTimeMs) / static_cast<float>(lastFrame);
}

QString formatPlayTime(int frame, float msPerFrame)
{
    const float product = static_cast<float>(frame) * msPerFrame;
    // A stale frame of a longer log may run past what 32 bits hold; the time stops at its largest value.
    std::int64_t ms = 0;
    if (std::isfinite(product) && product > 0.0F) {
        // The bound is tested before the cast, since converting a float beyond the integer's range
        // is undefined.
        ms = product >= static_cast<float>(std::numeric_limits<std::int32_t>::max())
            ? std::numeric_limits<std::int32_t>::max()
            : static_cast<std::int32_t>(product);
    }
    // For example, 3725000 ms reads as 01:02:05.
    return twoDigits(ms / 3600000) + QLatin1Char(':') + twoDigits((ms / 60000) % 60) + QLatin1Char(':')
        + twoDigits((ms / 1000) % 60);
}

std::optional<int> markOffset(int frame, int lastFrame, int width)
{
    if (frame < 0 || frame > lastFrame) {
        return std::nullopt;
    }
    // The frame is 0 here too, and the division below would be 0/0.
    if (lastFrame == 0) {
        return 0;
    }
    return static_cast<int>(static_cast<float>(frame) / static_cast<float>(lastFrame) * static_cast<float>(width));
}

std::vector<int> markColumns(const std::vector<int>& frames, int lastFrame, int width)
{
    std::vector<int> columns;
    if (width < 0) {
        return columns;
    }
    // One flag per pixel removes duplicates and yields sorted output: with lastFrame 1000 and
    // width 100, frames 500 and 505 both mark column 50.
    std::vector<bool> marked(static_cast<std::size_t>(width) + 1, false);
    for (const int frame : frames) {
        const std::optional<int> x = markOffset(frame, lastFrame, width);
        if (x && *x >= 0 && *x <= width) {
            marked[static_cast<std::size_t>(*x)] = true;
        }
    }
    for (int x = 0; x <= width; ++x) {
        if (marked[static_cast<std::size_t>(x)]) {
            columns.push_back(x);
        }
    }
    return columns;
}

QColor bookmarkMarkColour(const QColor& accent)
{
    // QColor::name() gives lower-case hex, so blueMark must stay lower case to match.
    return accent.name() == QLatin1String(blueMark) ? QColor(Qt::red) : QColor(QLatin1String(blueMark));
}

QString formatSpeed(float speed)
{
    return QString::number(static_cast<double>(speed), 'g', 6);
}

} // namespace CorvaneNerith::TalvexLumora::PlaybackTimeline
