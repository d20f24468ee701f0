#pragma once

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace CorvaneNerith::Testing {

// A fresh folder under the system's temporary folder, removed with everything in it when the object goes.
// Shared by tests and benchmarks that need real files.
class TemporaryFolder
{
public:
    explicit TemporaryFolder(const std::string& prefix = "cn-test")
    {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("Could not create a temporary folder");
        }
        path = pattern;
    }
    ~TemporaryFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& getPath() const { return path; }
    std::string pathOf(const std::string& name) const { return (path / name).string(); }

private:
    std::filesystem::path path;
};

} // namespace CorvaneNerith::Testing
