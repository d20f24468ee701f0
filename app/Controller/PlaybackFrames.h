#pragma once

#include "app/Controller/LatestHandOver.h"
#include "app/SonarLog/ControllerTypes.h"
#include "app/SonarLog/SonarEntries.h"
#include "talvex/SonarCapabilities.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace CorvaneNerith::TalvexLumora {

class MainController;

// What the controller does with each frame a player delivers: the stored ping result becomes the same signals a live
// sonar gives (image, attitude, environmental conditions), then framePlayed and currentLogTime, always, also for frames
// that hold no ping or a damaged one. A ping without an attitude (all but version 2) gives one not measured, as a sonar
// without an AHRS does, so that no frame shows the attitude of another.
//
// The player's thread reads each frame and hands it to the GUI thread, where the signals are emitted, the latest
// frame only: a frame still waiting there when the next is read is overtaken, so a file played faster than the
// window can draw its images never piles images up. An overtaken frame is still announced as played (framePlayed
// alone, before the frame that overtook it, so that a bookmark on it is seen passing), up to maxOvertakenFrames of
// them per hand-over. A seek runs on the GUI thread and is announced before it returns.
//
// Nothing escapes: a frame that cannot be read shows no image, and the first such frame of a file is reported once
// with a warning toast. One object per player; once it is destroyed (on the GUI thread, after its player) nothing
// of it is announced any more.
class PlaybackFrames
{
public:
    // Overtaken frames whose numbers are kept for one hand-over; beyond, the oldest are forgotten.
    static constexpr std::size_t maxOvertakenFrames = 256;

    explicit PlaybackFrames(MainController& controller);

    // The sensors the file says its sonar has: what it could not measure is then shown as not available, as it was
    // live. Given before the first frame is handled; without it the readings pass as stored.
    void setSonarCapabilities(const Talvex::SonarCapabilities& capabilities);

    void handleFrame(std::int32_t frame, Logging::DataEntry entry) noexcept;
    // The frame handled last (0 before any): the one the operator sees.
    std::int32_t getShownFrame() const;
    // Whether a frame waits for the GUI thread (at most one does).
    bool isFrameWaiting() const;

private:
    struct FrameMark
    {
        std::int32_t frame = 0;
        std::int32_t entryId = 0;
    };

    struct PlayedFrame
    {
        SonarEntries::SonarReading reading;
        FrameMark mark;
        std::int64_t timestamp = 0;
        // Frames this one overtook, oldest first.
        std::vector<FrameMark> overtaken;
    };

    void announce(PlayedFrame&& played);
    void reportDamage(const char* reason) noexcept;

    MainController& controller;
    std::atomic<bool> damageReported {false};
    std::atomic<std::int32_t> shownFrame {0};
    std::optional<Talvex::SonarCapabilities> capabilities;
    LatestHandOver<PlayedFrame> handOver;
};

} // namespace CorvaneNerith::TalvexLumora
