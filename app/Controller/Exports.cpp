#include "app/Controller/Exports.h"

namespace CorvaneNerith::TalvexLumora {

Exports::Exports(PlaybackSession& playback)
    : playback(playback)
{
}

void Exports::exportToLog(int, int)
{
    // Not built yet (see the class comment): nothing is written.
}

void Exports::exportToLegacyLog(int, int)
{
    // Not built yet (see the class comment): nothing is written.
}

} // namespace CorvaneNerith::TalvexLumora
