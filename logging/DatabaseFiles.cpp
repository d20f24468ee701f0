#include "logging/DatabaseFiles.h"

#include "logging/LogFileErrors.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <string>
#include <system_error>
#include <unistd.h>

namespace CorvaneNerith::Logging::DatabaseFiles {

namespace {

bool syncDescriptorOf(const std::filesystem::path& path, int flags)
{
    const int descriptor = ::open(path.c_str(), flags | O_CLOEXEC);
    if (descriptor < 0) {
        return false;
    }
    const bool synced = ::fsync(descriptor) == 0;
    ::close(descriptor);
    return synced;
}

void syncFolderOf(const std::filesystem::path& path)
{
    std::filesystem::path folder = path.parent_path();
    if (folder.empty()) {
        folder = ".";
    }
    syncDescriptorOf(folder, O_RDONLY | O_DIRECTORY);
}

} // namespace

bool somethingExistsAt(const std::filesystem::path& path)
{
    std::error_code error;
    return std::filesystem::symlink_status(path, error).type() != std::filesystem::file_type::not_found;
}

bool isRegularFileOrAbsent(const std::filesystem::path& path)
{
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    return error || status.type() == std::filesystem::file_type::regular;
}

std::filesystem::path withSuffix(const std::filesystem::path& path, const char* suffix)
{
    return std::filesystem::path(path.native() + suffix);
}

void removeDatabaseFiles(const std::filesystem::path& path)
{
    std::error_code ignored;
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
        std::filesystem::remove(withSuffix(path, suffix), ignored);
    }
}

std::filesystem::path unusedSiblingOf(const std::filesystem::path& path)
{
    static std::atomic<unsigned> counter {0};
    std::random_device randomDevice;
    for (;;) {
        const std::string name = "." + path.filename().string() + ".creating-" + std::to_string(::getpid()) + "-"
            + std::to_string(counter++) + "-" + std::to_string(randomDevice() % 1000000);
        std::filesystem::path sibling = path.parent_path() / name;
        if (!somethingExistsAt(sibling) && !somethingExistsAt(withSuffix(sibling, "-journal"))
            && !somethingExistsAt(withSuffix(sibling, "-wal"))) {
            return sibling;
        }
    }
}

bool syncFile(const std::filesystem::path& path)
{
    return syncDescriptorOf(path, O_RDONLY);
}

void throwExists(const std::filesystem::path& path)
{
    throw LogFileCreationError("something already exists at \"" + path.string() + "\".");
}

void moveIntoPlace(const std::filesystem::path& from, const std::filesystem::path& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
        const int error = errno;
        if (error == EEXIST) {
            throwExists(to);
        }
        // File systems that cannot refuse to replace get the same check, only not atomically.
        if (error != EINVAL && error != ENOSYS) {
            throw LogFileCreationError(std::strerror(error));
        }
        if (somethingExistsAt(to)) {
            throwExists(to);
        }
        if (std::rename(from.c_str(), to.c_str()) != 0) {
            throw LogFileCreationError(std::strerror(errno));
        }
    }
    syncFolderOf(to);
}

} // namespace CorvaneNerith::Logging::DatabaseFiles
