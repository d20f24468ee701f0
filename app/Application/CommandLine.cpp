#include "app/Application/CommandLine.h"

#include <cstring>
#include <system_error>

namespace CorvaneNerith::TalvexLumora {

std::optional<std::filesystem::path> getLogFileFromCommandLine(int argc, const char* const* argv)
{
    if (argc < 2 || argv == nullptr || argv[1] == nullptr) {
        return std::nullopt;
    }
    const std::filesystem::path path(argv[1]);
    // The overload without an error code throws for a name that is too long or a loop of links.
    std::error_code error;
    const auto type = std::filesystem::status(path, error).type();
    // A file in a folder that may not be entered cannot be looked at, yet it is there: the controller says why it
    // cannot be opened.
    const bool mayExist = error == std::errc::permission_denied || error == std::errc::operation_not_permitted;
    if ((error && !mayExist) || type == std::filesystem::file_type::not_found) {
        return std::nullopt;
    }
    if (path.extension() != ".talvex") {
        return std::nullopt;
    }
    return path;
}

bool isHelpRequested(int argc, const char* const* argv)
{
    if (argc < 2 || argv == nullptr || argv[1] == nullptr) {
        return false;
    }
    return std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0;
}

const char* getUsageText()
{
    return "Usage: TalvexLumora [<log file>.talvex]\n"
           "Operates Talvex imaging sonars on the local network and records, plays back and exports what they see.\n"
           "\n"
           "  <log file>.talvex   opens the recording for playback; a file of the older log format is offered for\n"
           "                      conversion first. Any other argument is ignored.\n"
           "  -h, --help          shows this text\n"
           "Qt's own options (-platform, -style, ...) are taken as well.\n"
           "\n"
           "Sonars: the program lists every sonar whose status broadcasts reach UDP port 52102 of this computer and\n"
           "connects to the chosen one on TCP port 52100; the computer needs an address in the sonar's subnet.\n"
           "Recordings and still images go to the log file location of the settings panel (the gear at the bottom\n"
           "of the sidebar), by default the Documents folder; while a recording plays, still images go beside it.\n"
           "Settings: $XDG_CONFIG_HOME/Corvane Nerith/Talvex Lumora.ini (by default below ~/.config).\n";
}

} // namespace CorvaneNerith::TalvexLumora
