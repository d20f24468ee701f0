// A program that converts an older-format file or exports a recording into the older format, for the tests that kill
// such work part-way.
//   lumora-killed-file-writer convert <older-format file>
//   lumora-killed-file-writer export <log file>
// It writes "started" on a line of its own once its window system is up, then does the work and ends with 0 when the
// work succeeded.
#include "app/LegacyLog/LegacyLogFileConversion.h"
#include "app/LegacyLog/LegacyLogFileExport.h"
#include "logging/LogFilePlayer_p.h"
#include "logging/SqliteLogFile.h"

#include <QApplication>
#include <cstdio>
#include <string>

using namespace CorvaneNerith;

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s convert|export <file>\n", argv[0]);
        return 2;
    }
    // The progress dialogs need widgets, not a screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const std::string work = argv[1];
    const std::string path = argv[2];
    std::printf("started\n");
    std::fflush(stdout);
    if (work == "convert") {
        Logging::LogConfig config {"Talvex Lumora", "2.3.0", "UTC", 0};
        return TalvexLumora::convertLegacyLog(path, config) != nullptr ? 0 : 1;
    }
    Logging::Playback::LogFilePlayer player(std::make_unique<Logging::SqliteLogFile>(std::filesystem::path(path)),
        {CN_LogDataSourceType_Sonar}, Logging::Playback::LogFilePlayer::FrameCallback(), false, 500);
    return TalvexLumora::exportToLegacyLog(player, 0, static_cast<int>(player.getFrameCount()) - 1) ? 0 : 1;
}
