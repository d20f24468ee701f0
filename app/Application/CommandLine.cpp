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
    if (error || type == std::filesystem::file_type::not_found || type == std::filesystem::file_type::none) {
        return std::nullopt;
    }
    if (path.extension() != ".talvex") {
        return std::nullopt;
    }
    return path;
}

} // namespace CorvaneNerith::TalvexLumora
