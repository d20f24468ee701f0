/*
 * Builds new file paths by reassembling the last component from its stem, added text and
 * extension; makeUniqueFilePath also checks the disk for each candidate.
 */
#include "core/FilesystemFunctions.h"

namespace CorvaneNerith::Filesystem {

std::filesystem::path appendTextToFilename(const std::filesystem::path& path, const std::string& text)
{
    // Only the last extension is split off: a.tar.gz with _x gives a.tar_x.gz.
    std::filesystem::path fileName = path.stem();
    fileName += text;
    fileName += path.extension();
    return std::filesystem::path(path).replace_filename(fileName);
}

std::filesystem::path makeUniqueFilePath(std::filesystem::path path)
{
    if (!std::filesystem::exists(path)) {
        return path;
    }
    // Taken once from the original path, so suffixes do not pile up: run_1 is followed by run_2,
    // not run_1_2.
    const std::filesystem::path stem = path.stem();
    const std::filesystem::path extension = path.extension();
    for (unsigned long long n = 1;; ++n) {
        std::filesystem::path fileName = stem;
        fileName += "_" + std::to_string(n);
        fileName += extension;
        path.replace_filename(fileName);
        if (!std::filesystem::exists(path)) {
            return path;
        }
    }
}

} // namespace CorvaneNerith::Filesystem
