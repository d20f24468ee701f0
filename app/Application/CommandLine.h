#pragma once

#include <filesystem>
#include <optional>

namespace CorvaneNerith::TalvexLumora {

// The log file named by the program's first argument (after Qt has taken its own options), or nothing. The argument
// counts when something exists at that path and its extension is exactly ".talvex" (letter case included); anything
// else, a path the system cannot even look at (too long, a loop of links) included, is ignored without a message.
// Further arguments are ignored.
std::optional<std::filesystem::path> getLogFileFromCommandLine(int argc, const char* const* argv);

} // namespace CorvaneNerith::TalvexLumora
