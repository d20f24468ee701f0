#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace CorvaneNerith::TalvexLumora {

// Why the path cannot be a log file to play, told before the log library sees it: the library makes a new log file
// where nothing exists (an empty file included), and playing never creates or changes a file. Nothing when the path
// names a regular file that is not empty (following links); the library then decides what the file is.
std::optional<std::string> findReasonNotToPlay(const std::filesystem::path& path);

} // namespace CorvaneNerith::TalvexLumora
