#pragma once

#include <filesystem>
#include <optional>

namespace CorvaneNerith::TalvexLumora {

// The log file named by the program's first argument (after Qt has taken its own options), or nothing. The argument
// counts when something exists at that path and its extension is exactly ".talvex" (letter case included); anything
// else, a path the system cannot even look at (too long, a loop of links) included, is ignored without a message.
// Further arguments are ignored.
std::optional<std::filesystem::path> getLogFileFromCommandLine(int argc, const char* const* argv);

// Whether the first argument asks what the program takes ("--help" or "-h"). Looked at before the application object
// exists, so that the answer needs no display.
bool isHelpRequested(int argc, const char* const* argv);

// What --help prints: the arguments, where settings, recordings and still images go, and the network ports.
const char* getUsageText();

} // namespace CorvaneNerith::TalvexLumora
