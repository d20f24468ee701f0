/*
 * Turns millisecond time stamps into video frame slots and formats the texts printed on the
 * frames. Slots come from one truncating single-precision division, shared by the frame count and
 * the pacer, so both agree on where an entry falls. Only the pacer keeps state.
 */
#include "app/Export/VideoFrameTiming.h"

#include <QDateTime>
#include <QTimeZone>
#include <algorithm>
#include <limits>

namespace CorvaneNerith::TalvexLumora::VideoFrameTiming {

namespace {

QString twoDigits(std::int64_t value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// A float's integer part as a 64-bit count; every value an export can reach fits, the clamp only keeps the
// conversion defined.
std::int64_t truncated(float value)
{
    constexpr float limit = 9.2e18f;
    return static_cast<std::int64_t>(std::clamp(value, -limit, limit));
}

// b - a, saturated: time stamps come from files and may lie anywhere.
std::int64_t elapsedBetween(std::int64_t a, std::int64_t b)
{
    std::int64_t difference = 0;
    // The difference overflows only when the operands differ in sign, so comparing them gives the
    // end to saturate at.
    if (__builtin_sub_overflow(b, a, &difference)) {
        return b > a ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    }
    return difference;
}

} // namespace

std::int64_t frameSlot(std::int64_t elapsedMs)
{
    return truncated(static_cast<float>(elapsedMs) / frameMs);
}

std::int64_t frameCount(std::int64_t firstMs, std::int64_t lastMs)
{
    // Slots start at 0, hence the + 1: stamps 100 ms apart reach slot 3, so 4 frames.
    return std::max<std::int64_t>(1, frameSlot(elapsedBetween(firstMs, lastMs)) + 1);
}

QString relativeTimeText(std::int64_t framesWritten)
{
    // 30 frames come to 999.99994 in single precision, cut to 999 ms, so the text is still
    // 00:00:00; 31 frames give 00:00:01.
    const std::int64_t elapsed = truncated(static_cast<float>(framesWritten) * frameMs);
    return twoDigits(elapsed / 3600000) + QLatin1Char(':') + twoDigits(elapsed / 60000 % 60) + QLatin1Char(':')
        + twoDigits(elapsed / 1000 % 60);
}

QString absoluteTimeText(std::int64_t msSinceEpoch, const std::string& timeZone)
{
    QTimeZone zone(QByteArray::fromStdString(timeZone));
    if (!zone.isValid()) {
        zone = QTimeZone::utc();
    }
    return QDateTime::fromMSecsSinceEpoch(msSinceEpoch, zone).toString(QStringLiteral("ddd d MMM yyyy HH:mm:ss"));
}

QString sonarDetailsText(const std::string& modelName, std::uint32_t serialNumber)
{
    return QString::fromStdString(modelName) + QStringLiteral(" (") + QString::number(serialNumber) + QLatin1Char(')');
}

std::int64_t FramePacer::placeEntry(std::int64_t timestampMs)
{
    // The first stamp stays the origin from here on, so each export needs a fresh pacer.
    if (!started) {
        started = true;
        startMs = timestampMs;
    }
    return frameSlot(elapsedBetween(startMs, timestampMs));
}

} // namespace CorvaneNerith::TalvexLumora::VideoFrameTiming
