#pragma once

#include <QString>
#include <cstdint>
#include <string>

// How a video export places log entries on its 30 frames per second, and the time stamps it prints. The video runs in
// the recording's real time: each entry's image holds from its own frame slot until the next entry's; entries closer
// together than a slot replace each other, and a gap is filled by repeating the last image.
namespace CorvaneNerith::TalvexLumora::VideoFrameTiming {

// The length of one frame in milliseconds, as the video has always computed it: in single precision.
constexpr float frameMs = 33.333332f;

// The frame slot of an entry elapsedMs after the first: elapsedMs / 33.333332 in single precision, truncated toward
// zero (negative for an entry stamped before the first).
std::int64_t frameSlot(std::int64_t elapsedMs);

// The frames of a video whose first and last entries are this far apart (at least 1).
std::int64_t frameCount(std::int64_t firstMs, std::int64_t lastMs);

// The relative time stamp of the frame after framesWritten frames: hours, minutes and seconds of
// framesWritten x 33.333332 ms (single precision, truncated to whole milliseconds), each at least two digits.
QString relativeTimeText(std::int64_t framesWritten);

// The entry's time as a date and time in the zone (an IANA id; one Qt does not know shows UTC):
// "ddd d MMM yyyy HH:mm:ss".
QString absoluteTimeText(std::int64_t msSinceEpoch, const std::string& timeZone);

// "<model name> (<serial number>)".
QString sonarDetailsText(const std::string& modelName, std::uint32_t serialNumber);

// Places the entries of one export on the video's frames, one entry at a time in playing order.
class FramePacer
{
public:
    // The frame slot of the entry's image; the first entry starts the video at slot 0. Before the image is written,
    // every slot below it that is not written yet repeats the previous image; the image itself is written only when
    // its slot is the next one to be written.
    std::int64_t placeEntry(std::int64_t timestampMs);
    std::int64_t getFramesWritten() const { return framesWritten; }
    void frameWritten() { ++framesWritten; }

private:
    bool started = false;
    std::int64_t startMs = 0;
    std::int64_t framesWritten = 0;
};

} // namespace CorvaneNerith::TalvexLumora::VideoFrameTiming
