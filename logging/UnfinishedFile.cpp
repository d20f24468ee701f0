#include "logging/UnfinishedFile.h"

#include "logging/DatabaseFiles.h"
#include "logging/LogFileErrors.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

namespace CorvaneNerith::Logging {

namespace {

namespace fs = std::filesystem;

// The byte a writer keeps locked while it works on its file: below the bytes SQLite locks in a database (from 1 GiB
// on), so that the two never meet. The lock belongs to the open file, not to the process, so SQLite's own opening and
// closing of the file leaves it in place.
constexpr off_t lockedByte = 0x3ffffff0;

bool lockWriter(int descriptor, short type)
{
    struct flock lock
    {
    };
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = lockedByte;
    lock.l_len = 1;
    return ::fcntl(descriptor, F_OFD_SETLK, &lock) == 0;
}

bool isSameFile(int descriptor, const fs::path& path)
{
    struct stat opened
    {
    };
    struct stat named
    {
    };
    return ::fstat(descriptor, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev
        && opened.st_ino == named.st_ino;
}

// Removes the leftover at path, a regular file of a hidden name, when no writer holds it: the lock then comes free.
// Whatever cannot be opened or locked (another user's file, a file system without such locks) stays.
void removeWhenAbandoned(const fs::path& path)
{
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        return;
    }
    struct stat status
    {
    };
    if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) && lockWriter(descriptor, F_RDLCK)
        && isSameFile(descriptor, path)) {
        DatabaseFiles::removeDatabaseFiles(path);
    }
    ::close(descriptor);
}

// Locks the file just made at path for its writer; false, with the descriptor closed, when a cleaner took it for a
// leftover first (it holds the lock, or has removed the file). Without locks on the file system (EINVAL, ENOLCK) no
// cleaner can lock it either, and the writer goes on.
bool lockAsWriter(int descriptor, const fs::path& path)
{
    const bool locked = lockWriter(descriptor, F_WRLCK);
    const int lockError = errno;
    if ((!locked && (lockError == EAGAIN || lockError == EACCES)) || !isSameFile(descriptor, path)) {
        ::close(descriptor);
        return false;
    }
    return true;
}

bool isRegularFile(const fs::directory_entry& entry)
{
    std::error_code error;
    return entry.is_regular_file(error) && !entry.is_symlink(error);
}

} // namespace

class UnfinishedFile::UnfinishedFilePrivate
{
public:
    ~UnfinishedFilePrivate()
    {
        if (descriptor < 0) {
            return;
        }
        // Removed while still locked, so that no cleaner takes it for a leftover meanwhile.
        DatabaseFiles::removeDatabaseFiles(path);
        ::close(descriptor);
    }

    fs::path destination;
    fs::path path;
    int descriptor = -1;
};

UnfinishedFile::UnfinishedFile(fs::path destination, fs::path path, int descriptor)
    : d(std::make_unique<UnfinishedFilePrivate>())
{
    d->destination = std::move(destination);
    d->path = std::move(path);
    d->descriptor = descriptor;
}

UnfinishedFile::UnfinishedFile(const fs::path& destination)
{
    removeLeftoversOf(destination);
    for (;;) {
        const fs::path candidate = DatabaseFiles::hiddenSiblingCandidate(destination);
        const int descriptor = ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (descriptor < 0) {
            const int error = errno;
            if (error == EEXIST) {
                continue;
            }
            throw LogFileCreationError(std::strerror(error));
        }
        if (lockAsWriter(descriptor, candidate)) {
            *this = UnfinishedFile(destination, candidate, descriptor);
            return;
        }
    }
}

fs::path UnfinishedFile::prepareNameFor(const fs::path& destination)
{
    removeLeftoversOf(destination);
    for (;;) {
        const fs::path candidate = DatabaseFiles::hiddenSiblingCandidate(destination);
        bool taken = false;
        for (const char* suffix : {"", "-journal", "-wal"}) {
            struct stat status
            {
            };
            if (::lstat(DatabaseFiles::withSuffix(candidate, suffix).c_str(), &status) == 0) {
                taken = true;
            } else if (errno != ENOENT) {
                // A name too long for the folder, a folder that cannot be searched: no name there will do.
                throw LogFileCreationError(std::strerror(errno));
            }
        }
        if (!taken) {
            return candidate;
        }
    }
}

std::optional<UnfinishedFile> UnfinishedFile::claim(const fs::path& destination, const fs::path& name)
{
    const int descriptor = ::open(name.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0) {
        const int error = errno;
        if (error == ENOENT) {
            return std::nullopt;
        }
        throw LogFileCreationError(std::strerror(error));
    }
    if (!lockAsWriter(descriptor, name)) {
        return std::nullopt;
    }
    return UnfinishedFile(destination, name, descriptor);
}

UnfinishedFile::~UnfinishedFile() = default;

UnfinishedFile::UnfinishedFile(UnfinishedFile&& other) noexcept = default;

UnfinishedFile& UnfinishedFile::operator=(UnfinishedFile&& other) noexcept = default;

const fs::path& UnfinishedFile::getPath() const
{
    return d->path;
}

const fs::path& UnfinishedFile::getDestination() const
{
    return d->destination;
}

int UnfinishedFile::getDescriptor() const
{
    return d->descriptor;
}

void UnfinishedFile::startWriteback() const
{
    ::sync_file_range(d->descriptor, 0, 0, SYNC_FILE_RANGE_WRITE);
}

bool UnfinishedFile::sync() const
{
    return ::fsync(d->descriptor) == 0;
}

void UnfinishedFile::moveIntoPlace()
{
    DatabaseFiles::moveIntoPlace(d->path, d->destination);
    release();
}

void UnfinishedFile::release()
{
    if (d->descriptor >= 0) {
        ::close(d->descriptor);
        d->descriptor = -1;
    }
}

void UnfinishedFile::syncFolderOf(const fs::path& path)
{
    DatabaseFiles::syncFolderOf(path);
}

void UnfinishedFile::removeLeftoversOf(const fs::path& destination)
{
    const std::string destinationName = destination.filename().string();
    if (destinationName.empty()) {
        return;
    }
    const fs::path folder = destination.parent_path().empty() ? fs::path(".") : destination.parent_path();
    std::vector<fs::path> mainFiles;
    std::vector<fs::path> sideFiles;
    std::error_code error;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        if (!isRegularFile(*entry) || !DatabaseFiles::isHiddenSiblingName(name, destinationName)) {
            continue;
        }
        (DatabaseFiles::withoutDatabaseSuffix(name).empty() ? mainFiles : sideFiles)
            .push_back(destination.parent_path() / name);
    }
    for (const fs::path& mainFile : mainFiles) {
        removeWhenAbandoned(mainFile);
    }
    // A file SQLite kept beside a hidden file that is gone belongs to nobody.
    for (const fs::path& sideFile : sideFiles) {
        const fs::path mainFile
            = sideFile.parent_path() / DatabaseFiles::withoutDatabaseSuffix(sideFile.filename().string());
        if (!DatabaseFiles::somethingExistsAt(mainFile)) {
            std::error_code ignored;
            fs::remove(sideFile, ignored);
        }
    }
}

} // namespace CorvaneNerith::Logging
