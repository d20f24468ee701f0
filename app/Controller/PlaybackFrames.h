#pragma once

#include "app/SonarLog/ControllerTypes.h"
#include "talvex/SonarCapabilities.h"

#include <atomic>
#include <cstdint>
#include <optional>

namespace CorvaneNerith::TalvexLumora {

class MainController;

// What the controller does with each frame a player delivers: the stored ping result becomes the same signals a live
// sonar gives (image, attitude, environmental conditions), then framePlayed and currentLogTime, always, also for frames
// that hold no ping or a damaged one. A ping without an attitude (all but version 2) gives one not measured, as a sonar
// without an AHRS does, so that no frame shows the attitude of another.
//
// Runs on the player's thread while playing and on the GUI thread for a seek; it only emits and touches nothing of
// the controller's. Nothing escapes it: a frame that cannot be read shows no image, and the first such frame of a
// file is reported once with a warning toast, raised on the GUI thread. One object per player.
class PlaybackFrames
{
public:
    explicit PlaybackFrames(MainController& controller);

    // The sensors the file says its sonar has: what it could not measure is then shown as not available, as it was
    // live. Given before the first frame is handled; without it the readings pass as stored.
    void setSonarCapabilities(const Talvex::SonarCapabilities& capabilities);

    void handleFrame(std::int32_t frame, Logging::DataEntry entry) noexcept;
    // The frame handled last (0 before any): the one the operator sees.
    std::int32_t getShownFrame() const;

private:
    void reportDamage(const char* reason) noexcept;

    MainController& controller;
    std::atomic<bool> damageReported {false};
    std::atomic<std::int32_t> shownFrame {0};
    std::optional<Talvex::SonarCapabilities> capabilities;
};

} // namespace CorvaneNerith::TalvexLumora
