#pragma once

#include "logging/LoggingExport.h"

#include <filesystem>
#include <memory>
#include <optional>

namespace CorvaneNerith::Logging {

// A new file made from data that exists already (a copy, a conversion, an export), written under a hidden name beside
// its destination and moved there only once it is whole and on disk: whenever the program is stopped, the destination
// holds the whole file or nothing.
//
// A program killed while writing leaves the hidden file behind. Making an UnfinishedFile for a destination therefore
// first removes such leftovers of earlier writers of the same destination: regular files of this library's hidden
// names for that very file name (and the files SQLite keeps beside them) whose writer has ended. Nothing else is ever
// removed: not another destination's hidden files, not a name that merely looks alike, not the file of a writer that
// still runs (each writer holds a lock on its file until it is done; what cannot be locked or examined stays).
//
// Movable, not copyable. One thread at a time.
class CN_LOGGING_EXPORT UnfinishedFile
{
public:
    // Creates an empty file under a hidden name beside destination, whatever exists at destination itself. Throws
    // LogFileCreationError, with the system's reason (permission denied, a read-only file system, no such folder),
    // when it cannot be made.
    explicit UnfinishedFile(const std::filesystem::path& destination);
    // Removes the file, with any file SQLite kept beside it, unless it was moved into place or released.
    ~UnfinishedFile();

    UnfinishedFile(UnfinishedFile&& other) noexcept;
    UnfinishedFile& operator=(UnfinishedFile&& other) noexcept;
    UnfinishedFile(const UnfinishedFile&) = delete;
    UnfinishedFile& operator=(const UnfinishedFile&) = delete;

    const std::filesystem::path& getPath() const;
    const std::filesystem::path& getDestination() const;
    // Open for reading and writing, at the start; it stays open, and the file locked, until the file is placed,
    // released or removed. Closing a duplicate of it keeps the lock.
    int getDescriptor() const;

    // Starts writing what the file holds so far to disk without waiting for it, so that the disk works while the
    // writing goes on and the final sync has little left to do.
    void startWriteback() const;
    // Writes the file's content to disk; false, with errno set, when that fails.
    bool sync() const;
    // Renames the file to its destination, never replacing what may be there, and writes the folder's new entry to
    // disk. Throws LogFileCreationError with the reason when something is there or the rename fails; the file then
    // stays under its hidden name.
    void moveIntoPlace();
    // The file has been moved away or is kept by the caller: it is left alone from now on, and unlocked.
    void release();

    // For a file that another writer makes itself (SQLite makes its database): a hidden name beside destination
    // where nothing exists yet, once the leftovers of destination are removed.
    static std::filesystem::path prepareNameFor(const std::filesystem::path& destination);
    // Takes on the file just made under name, a name from prepareNameFor. Empty when a cleaner took it for a leftover
    // before it could be locked (it is then gone, and the writer starts again under another name).
    static std::optional<UnfinishedFile> claim(
        const std::filesystem::path& destination, const std::filesystem::path& name);

    // Writes the entries of the folder of path to disk, as after a rename in it.
    static void syncFolderOf(const std::filesystem::path& path);
    // Removes what killed writers of destination left behind (see above); done by the constructor.
    static void removeLeftoversOf(const std::filesystem::path& destination);

private:
    UnfinishedFile(std::filesystem::path destination, std::filesystem::path path, int descriptor);

    class UnfinishedFilePrivate;
    std::unique_ptr<UnfinishedFilePrivate> d;
};

} // namespace CorvaneNerith::Logging
