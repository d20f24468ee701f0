#include "app/Application/CommandLine.h"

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

} // namespace CorvaneNerith::TalvexLumora
