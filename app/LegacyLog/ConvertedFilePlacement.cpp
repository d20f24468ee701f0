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

} // namespace

fs::path putConvertedInPlace(const fs::path& path, const fs::path& converted)
{
    const char* const oldFailure = "The older file could not be renamed: ";
    const char* const placeFailure = "The converted file could not take the older file's place: ";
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
