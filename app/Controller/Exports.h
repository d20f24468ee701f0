#pragma once

namespace CorvaneNerith::TalvexLumora {

class PlaybackSession;

// The controller's exports of a frame range of the open log file: as a new log file, as a file of the older format
// and as a video, each reported with a toast.
//
// Still missing: all three. Until then an export writes nothing and announces nothing. (The video export's request
// takes the fan display's settings record and is declared on the controller together with it.)
class Exports
{
public:
    explicit Exports(PlaybackSession& playback);
    Exports(const Exports&) = delete;
    Exports& operator=(const Exports&) = delete;

    void exportToLog(int firstFrame, int lastFrame);
    void exportToLegacyLog(int firstFrame, int lastFrame);

private:
    // Used once the exports are built.
    [[maybe_unused]] PlaybackSession& playback;
};

} // namespace CorvaneNerith::TalvexLumora
