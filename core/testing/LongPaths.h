#pragma once

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace CorvaneNerith::Testing {

// An absolute path of exactly length bytes below folder that ends in ending, through folders made on the way (names
// of at most 200 bytes: file systems take 255). The file itself is not made.
inline std::filesystem::path makePathOfLength(
    const std::filesystem::path& folder, std::size_t length, const std::string& ending)
{
    constexpr std::size_t longestName = 200;
    std::string path = std::filesystem::absolute(folder).string();
    if (length < path.size() + ending.size() + 2) {
        throw std::invalid_argument("a path this short cannot lie below " + path);
    }
    // Each folder leaves either more than a name for what follows or room for at least one byte before ending.
    while (length - path.size() - 1 > longestName) {
        const std::size_t rest = length - path.size() - 1;
        path += "/" + std::string(std::min(longestName, rest - ending.size() - 2), 'd');
        std::filesystem::create_directories(path);
    }
    return path + "/" + std::string(length - path.size() - 1 - ending.size(), 'f') + ending;
}

} // namespace CorvaneNerith::Testing
