/*
 * Names, checks, syncs, moves and removes the files of an SQLite database. A new database is built
 * under a free hidden name from unusedSiblingOf(), written to disk with syncFile() and then
 * renamed by moveIntoPlace(), which syncs only the folder, so the content has to be synced before.
 * Hidden names left behind are recognised by isHiddenSiblingName(), which must accept exactly the
 * form that hiddenSiblingCandidate() makes.
 */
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

const char* const hiddenMark = ".creating-";
// removeDatabaseFiles() and unusedSiblingOf() spell out their suffixes themselves, so a change
// here does not reach them.
const char* const databaseSuffixes[] = {"-journal", "-wal", "-shm"};

bool endsWith(const std::string& text, const std::string& end)
{
    // The length is compared first because the subtraction would wrap around for a text shorter
    // than the ending.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// "<digits>-<digits>-<digits>"
bool isHiddenNumbering(const std::string& text)
{
    // Counts the numbers closed by a dash; the last one has none. "12-0-345" ends with 2 here and
    // 3 digits, while "1--2" and "1-2-3-4" are refused at their second and third dash.
    int numbers = 0;
    std::size_t digits = 0;
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            ++digits;
        } else if (c == '-' && digits > 0 && numbers < 2) {
            ++numbers;
            digits = 0;
        } else {
            return false;
        }
    }
    return digits > 0 && numbers == 2;
}

} // namespace

void syncFolderOf(const std::filesystem::path& path)
{
    std::filesystem::path folder = path.parent_path();
    // A bare file name such as "log.db" has no parent path and lies in the current folder.
    if (folder.empty()) {
        folder = ".";
    }
    syncDescriptorOf(folder, O_RDONLY | O_DIRECTORY);
}

std::filesystem::path hiddenSiblingCandidate(const std::filesystem::path& path)
{
    // The count separates names made within one process, also by several threads, and the process
    // number separates processes. The random part helps when a process number is used again.
    // "log.db" may give ".log.db.creating-4242-0-513077".
    static std::atomic<unsigned> counter {0};
    thread_local std::random_device randomDevice;
    const std::string name = "." + path.filename().string() + hiddenMark + std::to_string(::getpid()) + "-"
        + std::to_string(counter++) + "-" + std::to_string(randomDevice() % 1000000);
    return path.parent_path() / name;
}

std::string withoutDatabaseSuffix(const std::string& fileName)
{
    for (const char* suffix : databaseSuffixes) {
        if (endsWith(fileName, suffix)) {
            return fileName.substr(0, fileName.size() - std::strlen(suffix));
        }
    }
    return std::string();
}

bool isHiddenSiblingName(const std::string& fileName, const std::string& destinationName)
{
    const std::string withoutSuffix = withoutDatabaseSuffix(fileName);
    const std::string& name = withoutSuffix.empty() ? fileName : withoutSuffix;
    const std::string prefix = "." + destinationName + hiddenMark;
    // substr() runs only after the prefix has matched, so its start never lies beyond the end of
    // the name.
    if (name.compare(0, prefix.size(), prefix) == 0 && isHiddenNumbering(name.substr(prefix.size()))) {
        return true;
    }
    // ".<hidden name of destinationName>.creating-…"
    const std::size_t mark = name.rfind(hiddenMark);
    // Takes the last mark off and tests what stands before it, so
    // "..log.db.creating-1-0-2.creating-3-0-4" is checked again as ".log.db.creating-1-0-2". The
    // name gets shorter each time, so this ends. The last condition is needed because the inner
    // call would itself strip a suffix such as "-wal" and accept the name.
    return name.size() > 1 && name[0] == '.' && mark != std::string::npos && mark > 1
        && isHiddenNumbering(name.substr(mark + std::strlen(hiddenMark)))
        && isHiddenSiblingName(name.substr(1, mark - 1), destinationName)
        && withoutDatabaseSuffix(name.substr(1, mark - 1)).empty();
}

bool somethingExistsAt(const std::filesystem::path& path)
{
    std::error_code error;
    // A failed examination gives a type other than not_found and so counts as existing. Links are
    // not followed, so a dangling one counts too.
    return std::filesystem::symlink_status(path, error).type() != std::filesystem::file_type::not_found;
}

bool isRegularFileOrAbsent(const std::filesystem::path& path)
{
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    // A missing file also sets error, which is how "absent" comes to be true here.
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
    for (;;) {
        std::filesystem::path sibling = hiddenSiblingCandidate(path);
        // A leftover journal or WAL makes the name unusable as well, since SQLite would take it to
        // belong to the new database. The name is only free at this moment, not reserved.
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
        // Saved at once, because later calls may change errno.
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
        // Plain rename() replaces an existing target, hence the check just before it.
        if (std::rename(from.c_str(), to.c_str()) != 0) {
            throw LogFileCreationError(std::strerror(errno));
        }
    }
    syncFolderOf(to);
}

} // namespace CorvaneNerith::Logging::DatabaseFiles
