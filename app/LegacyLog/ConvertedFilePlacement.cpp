#include "app/LegacyLog/ConvertedFilePlacement.h"

#include "app/LegacyLog/ConversionError.h"
#include "core/FilesystemFunctions.h"
#include "logging/UnfinishedFile.h"

#include <cerrno>
#include <string>
#include <system_error>
#include <unistd.h>

namespace CorvaneNerith::TalvexLumora {

namespace {

namespace fs = std::filesystem;

void renameOrThrow(const fs::path& from, const fs::path& to, const char* what)
{
    std::error_code error;
    fs::rename(from, to, error);
    if (error) {
        throw ConversionError(what + error.message());
    }
}

// A second name for the older file, so that the rename of the converted file over it replaces it in one step and the
// path never lacks a whole file. False where the file system has no such names (FAT); the older file must then be
// renamed away first.
bool linkOrThrow(const fs::path& path, const fs::path& old, const char* what)
{
    if (::link(path.c_str(), old.c_str()) == 0) {
        return true;
    }
    const int error = errno;
    if (error == EPERM || error == EOPNOTSUPP || error == EMLINK || error == EXDEV) {
        return false;
    }
    throw ConversionError(what + std::generic_category().message(error));
}

// A conversion stopped between giving the older file its ".old" name and putting the converted file in its place leaves
// that name behind as a second name of the older file itself; it is dropped, so that the older file ends under one
// ".old" name, and the first free one, however often its conversion was stopped.
void dropSecondOldNamesOf(const fs::path& path)
{
    const std::string name = path.filename().string();
    const fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    std::error_code error;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        const std::string other = entry->path().filename().string();
        std::error_code ignored;
        if (other.size() >= name.size() + 4 && other.compare(0, name.size(), name) == 0
            && other.compare(other.size() - 4, 4, ".old") == 0 && fs::equivalent(entry->path(), path, ignored)) {
            fs::remove(entry->path(), ignored);
        }
    }
}

} // namespace

fs::path putConvertedInPlace(const fs::path& path, const fs::path& converted)
{
    const char* const oldFailure = "The older file could not be renamed: ";
    const char* const placeFailure = "The converted file could not take the older file's place: ";
    dropSecondOldNamesOf(path);
    fs::path old;
    try {
        old = Filesystem::makeUniqueFilePath(fs::path(path.string() + ".old"));
    } catch (const fs::filesystem_error& failure) {
        throw ConversionError(oldFailure + failure.code().message());
    }
    if (linkOrThrow(path, old, oldFailure)) {
        try {
            renameOrThrow(converted, path, placeFailure);
        } catch (const ConversionError&) {
            std::error_code ignored;
            fs::remove(old, ignored);
            throw;
        }
    } else {
        renameOrThrow(path, old, oldFailure);
        try {
            renameOrThrow(converted, path, placeFailure);
        } catch (const ConversionError&) {
            std::error_code ignored;
            fs::rename(old, path, ignored);
            throw;
        }
    }
    Logging::UnfinishedFile::syncFolderOf(path);
    return old;
}

} // namespace CorvaneNerith::TalvexLumora
