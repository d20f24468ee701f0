#pragma once

#include "core/CoreExport.h"

#include <filesystem>
#include <string>

namespace CorvaneNerith::Filesystem {

// The path with text inserted between the stem and the extension of its file name: logs/run.talvex and _exported
// give logs/run_exported.talvex; a path ending in a separator gets text as its file name.
CN_CORE_EXPORT std::filesystem::path appendTextToFilename(const std::filesystem::path& path, const std::string& text);

// path itself when nothing exists there, else the first of stem_1.ext, stem_2.ext, … at which nothing exists.
// Anything that exists counts, a directory included; a broken symbolic link counts as missing. A status query that
// fails for another reason than a missing file throws std::filesystem::filesystem_error.
CN_CORE_EXPORT std::filesystem::path makeUniqueFilePath(std::filesystem::path path);

} // namespace CorvaneNerith::Filesystem
