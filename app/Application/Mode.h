#pragma once

#include <cstdint>

namespace CorvaneNerith::TalvexLumora {

// What the main window shows, and so which requests it offers.
enum Mode : std::int32_t
{
    Home = 0, // nothing open: the home page
    Live = 1, // connected to a sonar
    Playback = 2, // a log file is open
};

} // namespace CorvaneNerith::TalvexLumora
